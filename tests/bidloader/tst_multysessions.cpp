// The batch-send window against the fake exchange's sessions: the sessions offered for the chosen
// one, the ticks and their count, "Выделить все", "Очистить", "Подать" in list order through the
// call the window set gives, and a log that shows the exchange's texts as they are.
#include "support/TestMain.h"

#include "DataModExchange.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "dataset/ClientDataSet.h"
#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "platform/Settings.h"
#include "support/NamedChild.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>

using testsupport::named;

// Drives the batch-send window through its child widgets, found by object name, and reads the
// effects in two places: the calls the fake exchange recorded, and m_sent, which the window's send
// callback fills. The server is started once, while init() and cleanup() give each test a data
// module and window of its own. A test that needs rows in the list calls GetSessionsData() before
// it shows the window, because the first show is what loads the list.
class TestMultySessions : public QObject {
    Q_OBJECT

    fakeexchange::ExchangeFixture m_fake { QStringLiteral("datamodule-test.json") };
    // Declared ahead of m_window, which is built on a reference to it, so that plain member
    // destruction would also take the window down first.
    std::unique_ptr<Tdata_Mod> m_dataMod;
    std::unique_ptr<TMultySessionsForm> m_window;
    QList<int> m_sent; // the sessions "Подать" sent to, in order

    QTableView* grid() const { return named<QTableView>(*m_window, "cxGrid1DBTableView1"); }
    QPushButton* sendButton() const { return named<QPushButton>(*m_window, "exec_Btn"); }
    QTextEdit* log() const { return named<QTextEdit>(*m_window, "cxRichEdit1"); }
    QStandardItem* tick(int row) const
    {
        // The tick sits in column 0. The static_cast is right only while the grid shows a
        // QStandardItemModel directly; with a proxy model in between it would be undefined
        // behaviour.
        return static_cast<QStandardItemModel*>(grid()->model())->item(row, 0);
    }
    // A click on the row's check box, as the user gives it.
    void toggle(int row) const
    {
        // The state is flipped on the item itself, so the window learns of it from the model's
        // change signal and not from a mouse event. The row must exist: item() gives null beyond
        // the last row.
        QStandardItem* item = tick(row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    int multySessionCalls() const
    {
        int count = 0;
        // Each matching entry adds 1, since the comparison is a bool. The tests compare with
        // absolute numbers, so the log must hold no such call when a test begins.
        for (const fakeexchange::RecordedCall& call : m_fake->calls().entries())
            count += call.params.value(QStringLiteral("ProviderName")).toString() == u"get_multy_sessions_OP";
        return count;
    }

private slots:
    // Runs once before the first init(), which already needs the running server to attach a data
    // module to it.
    void initTestCase() { m_fake.start(); }

    void init()
    {
        m_dataMod = freshDataModuleAt(m_fake);
        m_sent.clear();
        // The callback uses m_window, which is still null while the constructor runs, so the
        // constructor must not send anything. It logs one line itself; the summary it returns is
        // not among the log lines expected in ticksCountAndSendInListOrder().
        m_window = std::make_unique<TMultySessionsForm>(*m_dataMod, [this](int session) {
            m_sent.append(session);
            m_window->AppendLog(QStringLiteral("Сессия: %1").arg(session));
            return QStringLiteral("Принято заявок: 0.  Отклонено заявок: 0.");
        });
    }

    void cleanup()
    {
        // The window goes first, as it was given a reference to the data module.
        m_window.reset();
        m_dataMod.reset();
    }

    void nothingToOfferBeforeASessionIsChosen()
    {
        m_window->show();
        QCOMPARE(grid()->model()->rowCount(), 0);
        // With no session chosen, showing the window does not even ask the exchange.
        QCOMPARE(multySessionCalls(), 0);
    }

    void sessionsOfTheChosenSessionOnFirstShow()
    {
        m_dataMod->GetSessionsData(QString());
        m_window->show();
        QCOMPARE(multySessionCalls(), 1);
        QAbstractItemModel* sessions = grid()->model();
        QCOMPARE(sessions->rowCount(), 3);
        QCOMPARE(sessions->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Выбор"));
        QCOMPARE(sessions->index(1, 1).data().toString(), QStringLiteral("Зерно и продукты его переработки"));
        QCOMPARE(sessions->index(1, 2).data().toString(), QStringLiteral("28.12.2026"));
        QCOMPARE(sessions->index(1, 3).data().toString(), QStringLiteral("1240"));
        QVERIFY(!sendButton()->isEnabled());
        // Asked after show(), since a child of a hidden window is never visible and the check
        // would then prove nothing.
        QVERIFY(!named<QPushButton>(*m_window, "load_Btn")->isVisible());
        // Takes the last recorded call, so it holds only while the request for the sessions is the
        // latest one at this point.
        const QString request
            = m_fake->calls().entries().last().params.value(QStringLiteral("Params")).toString();
        QVERIFY(request.contains(u"Зерно и продукты его переработки"));

        // Shown again, the list is not asked for again; a session change reloads it.
        m_window->hide();
        m_window->show();
        QCOMPARE(multySessionCalls(), 1);
        m_window->hide();
        // The reload asks at once, although the window is hidden: the count goes from 1 to 2
        // without another show().
        m_window->ReloadSessions();
        QCOMPARE(multySessionCalls(), 2);
    }

    // At the window's first size every column of the session list shows whole, its header and its
    // values, side by side within the list (it has no sideways scroll bar).
    void everyColumnShowsAtTheFirstSize()
    {
        m_dataMod->GetSessionsData(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTableView* sessions = grid();
        QCOMPARE(sessions->model()->rowCount(), 3);
        const QHeaderView* header = sessions->horizontalHeader();
        // The viewport's width leaves out the frame and the vertical header, so it is the room the
        // columns really have.
        const int room = sessions->viewport()->width();
        for (int column = 0; column < sessions->model()->columnCount(); ++column) {
            const QString name = sessions->model()->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(!header->isSectionHidden(column), qPrintable(name));
            const int left = header->sectionViewportPosition(column);
            // A column must begin and end inside the room: at 500 and 120 wide it would end at 620
            // and fail in a room of 600.
            QVERIFY2(left >= 0 && left + header->sectionSize(column) <= room, qPrintable(name));
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column), qPrintable(name));
            // QTableView declares sizeHintForColumn() protected, while the base class has it
            // public. The cast only gets past the access check; the virtual call still runs the
            // table's version.
            QVERIFY2(header->sectionSize(column)
                    >= static_cast<const QAbstractItemView*>(sessions)->sizeHintForColumn(column),
                qPrintable(name));
        }
    }

    void ticksCountAndSendInListOrder()
    {
        m_dataMod->GetSessionsData(QString());
        m_window->show();
        // The number of ticks goes 1, 2, 1 over the three toggles, so the button must stay enabled
        // after the last one although that was an untick.
        toggle(2);
        QVERIFY(sendButton()->isEnabled());
        toggle(0);
        toggle(2);
        QVERIFY(sendButton()->isEnabled());
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QCOMPARE(m_sent, QList<int>({ 1234 }));
        // Sending left row 0 ticked, so this toggle unticks it and brings the count to 0. Had the
        // send dropped the tick, the toggle would set it again and the button would stay enabled.
        toggle(0);
        QVERIFY(!sendButton()->isEnabled());

        named<QAction>(*m_window, "pickup")->trigger();
        for (int row = 0; row < 3; ++row)
            QCOMPARE(tick(row)->checkState(), Qt::Checked);
        QVERIFY(sendButton()->isEnabled());
        // Still holds 1234 from the first batch.
        m_sent.clear();
        m_window->AppendLog(QStringLiteral("прежняя строка"));
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QCOMPARE(m_sent, QList<int>({ 1234, 1240, 1246 }));
        // The log was emptied before the batch; the lines are the sender's.
        QCOMPARE(log()->toPlainText(), QStringLiteral("Сессия: 1234\nСессия: 1240\nСессия: 1246"));

        QTest::mouseClick(named<QPushButton>(*m_window, "clear_Btn"), Qt::LeftButton);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(tick(row)->checkState(), Qt::Unchecked);
        QVERIFY(!sendButton()->isEnabled());
        QVERIFY(log()->toPlainText().isEmpty());
        // Shows that clearing also reset the count: with 3 left over, the button would still be
        // enabled after this tick is taken back.
        toggle(1);
        QVERIFY(sendButton()->isEnabled());
        toggle(1);
        QVERIFY(!sendButton()->isEnabled());
    }

    void sendWithNothingTickedSendsNothing()
    {
        m_dataMod->GetSessionsData(QString());
        m_window->show();
        toggle(1);
        // A reload drops the ticks; the count, and the button, stay.
        m_window->ReloadSessions();
        QVERIFY(sendButton()->isEnabled());
        // The batch goes by the ticks in the list and not by the count, so the enabled button
        // calls the sender for no row.
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QVERIFY(m_sent.isEmpty());
    }

    void selectAllOnAnEmptyListLeavesTheButton()
    {
        m_window->show();
        // Enabled by hand, as no row can be ticked here; otherwise an action that leaves the
        // button alone could not be told from one that disables it.
        m_window->EnableSend(true);
        named<QAction>(*m_window, "pickup")->trigger();
        QVERIFY(sendButton()->isEnabled());
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QVERIFY(m_sent.isEmpty());
        named<QAction>(*m_window, "clear")->trigger();
        QVERIFY(!sendButton()->isEnabled());
    }

    void logShowsTheExchangesTextsAsTheyAre()
    {
        m_window->AppendLog(QStringLiteral("<b>x</b>"));
        m_window->AppendLog(QStringLiteral("Результат: <a href=\"http://example.org\">y</a> &amp;"));
        QCOMPARE(log()->toPlainText(),
            QStringLiteral("<b>x</b>\nРезультат: <a href=\"http://example.org\">y</a> &amp;"));
        const QTextBlock first = log()->document()->firstBlock();
        QCOMPARE(first.text(), QStringLiteral("<b>x</b>"));
        // Read as HTML, the line would be bold, which is above Normal.
        QVERIFY(first.charFormat().fontWeight() <= QFont::Normal);
        // Walks the fragments inside each block as well, because a link would change the format
        // only in the middle of a line.
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
                QVERIFY(!fragment.fragment().charFormat().isAnchor());
        }

        m_window->HideAndClearLog();
        QVERIFY(log()->toPlainText().isEmpty());
        m_window->ShowWithEmptyLog();
        QVERIFY(m_window->isVisible());
        QTest::mouseClick(named<QPushButton>(*m_window, "exit_Btn"), Qt::LeftButton);
        QVERIFY(!m_window->isVisible());
    }
};

HV_TEST_MAIN(TestMultySessions)
#include "tst_multysessions.moc"

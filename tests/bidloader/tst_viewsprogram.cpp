// The bid views in the running program: signed in through the real connect command, a session
// chosen, the refresh command shows the exchange's bids page by page, and the archive page shows an
// archived session.
#include "ExchangeProgram.h"
#include "MainFormExchange.h"

#include "bidloader/UUniArchView.h"
#include "bidloader/UUniView.h"
#include "bidloader/main_Form.h"
#include "components/common/WorkerThread.h"

#include "support/NamedChild.h"

#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <memory>

class TestViewsProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<ExchangeProgram> m_program;

    static void choose(QComboBox* combo, const QString& text)
    {
        const int item = combo->findText(text);
        QVERIFY2(item >= 0, qPrintable(text));
        combo->setCurrentIndex(item);
    }

private slots:
    void init() { m_program = std::make_unique<ExchangeProgram>(); }

    void cleanup()
    {
        m_program.reset();
        QTRY_COMPARE(components::liveWorkerCount(), 0);
    }

    // The refresh command lists the chosen view kind; only the user's own bids, not those the
    // department rejected, may be deleted.
    void refreshOffersDeletingOwnBids_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("deleteEnabled");
        QTest::newRow("all bids") << "Все заявки" << false;
        QTest::newRow("own bids") << "Мои заявки" << true;
        QTest::newRow("own rejected bids") << "Мои заявки, отклоненные отделом" << false;
    }

    void refreshOffersDeletingOwnBids()
    {
        QFETCH(QString, kind);
        QFETCH(bool, deleteEnabled);
        m_program->connect();
        Tmain_Form& form = m_program->form();
        chooseSession(form, 1234);
        TUniView& view = *testsupport::named<TUniView>(form, "UniView");
        choose(view.cbxNaprav, QStringLiteral("продажа"));
        choose(view.cbxView, kind);
        m_program->exchange().calls().clear();

        testsupport::named<QAction>(form, "seekMenuItem")->trigger();

        int counts = 0;
        for (const fakeexchange::RecordedCall& call : m_program->exchange().calls().entries())
            counts += call.operation == QLatin1String("GetViewBidCountN") ? 1 : 0;
        QCOMPARE(counts, 1);
        QVERIFY(view.cxDBTreeList1->model()->rowCount() > 0);
        QCOMPARE(testsupport::named<QAction>(form, "tool_del_TB")->isEnabled(), deleteEnabled);
        QCOMPARE(testsupport::named<QAction>(form, "deleteMenuItem")->isEnabled(), deleteEnabled);
        QVERIFY(testsupport::named<QAction>(form, "tool_edit_TB")->isEnabled());
        QVERIFY(!testsupport::named<QAction>(form, "tool_seek_TB")->isChecked());
    }

    void refreshShowsTheSessionsBids()
    {
        m_program->connect();
        Tmain_Form& form = m_program->form();
        chooseFromOpenList(testsupport::named<DropDownCombo>(form, "name_session_LookCombo"), [&] {
            return testsupport::named<DropDownCombo>(form, "name_session_LookCombo")->findData(1234);
        });
        TUniView& view = *testsupport::named<TUniView>(form, "UniView");
        choose(view.cbxNaprav, QStringLiteral("продажа"));
        choose(view.cbxView, QStringLiteral("Мои заявки"));
        QVERIFY(testsupport::named<QAction>(form, "tool_seek_TB")->isEnabled());
        testsupport::named<QAction>(form, "tool_seek_TB")->trigger();

        const int own = view.pnlAllLot->text().toInt();
        QVERIFY(own > 0);
        QCOMPARE(view.cxDBTreeList1->model()->rowCount(), std::min(own, 40));
        // The user's own bids are listed: they may be deleted.
        QVERIFY(testsupport::named<QAction>(form, "tool_del_TB")->isEnabled());

        choose(view.cbxView, QStringLiteral("Все заявки"));
        testsupport::named<QAction>(form, "seekMenuItem")->trigger();
        QCOMPARE(view.pnlAllLot->text(), QStringLiteral("95"));
        QVERIFY(!testsupport::named<QAction>(form, "tool_del_TB")->isEnabled());
        view.cxScrollBar1->setValue(3);
        QCOMPARE(view.pnlViewAct->text(), QStringLiteral("81-120"));
        QCOMPARE(view.cxDBTreeList1->model()->rowCount(), 15);

        testsupport::named<QTabWidget>(form, "cxPageControl1")->setCurrentIndex(Tmain_Form::PageArchive);
        TUniArchView& archive = *testsupport::named<TUniArchView>(form, "UniArchView");
        chooseRowInList(archive.name_session_LookCombo, 0);
        choose(archive.cbxNaprav, QStringLiteral("продажа"));
        choose(archive.cbxView, QStringLiteral("Все заявки"));
        testsupport::named<QAction>(form, "tool_seek_TB")->trigger();
        QVERIFY(archive.cxDBTreeList1->model()->rowCount() > 0);
        QCOMPARE(archive.number_ses_Label->text(), QStringLiteral("1180"));
    }
};

QTEST_MAIN(TestViewsProgram)
#include "tst_viewsprogram.moc"

// The bid views in the running program: signed in through the real connect command, a session
// chosen, the refresh command shows the exchange's bids page by page, and the archive page shows an
// archived session.
#include "ExchangeProgram.h"
#include "MainFormExchange.h"

#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "components/common/WorkerThread.h"

#include "support/NamedChild.h"

#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <memory>

using testsupport::named;

// Drives the whole program against a fake exchange: commands are triggered through their actions,
// and the outcome is read from labels, tree rows and action states found by object name. Each
// test, and each data row, gets a new ExchangeProgram. A test signs in first, then chooses
// session, direction and view kind, and only then refreshes, because the refresh lists what is
// chosen at that moment. The checks follow the trigger directly, with no waiting, so the refresh
// has to be finished when trigger() returns.
class TestViewsProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<ExchangeProgram> m_program;

    static void choose(QComboBox* combo, const QString& text)
    {
        const int item = combo->findText(text);
        // QVERIFY2 leaves only this helper. The caller runs on with the old choice, so later
        // checks may fail too; the first message, which names the missing text, is the one to
        // read.
        QVERIFY2(item >= 0, qPrintable(text));
        combo->setCurrentIndex(item);
    }

private slots:
    void init() { m_program = std::make_unique<ExchangeProgram>(); }

    void cleanup()
    {
        m_program.reset();
        // The program goes first, then its workers are waited for, so that none of them runs on
        // into the next test's program.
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
        TUniView& view = *named<TUniView>(form, "UniView");
        choose(named<DropDownCombo>(view, "cbxNaprav"), QStringLiteral("продажа"));
        choose(named<DropDownCombo>(view, "cbxView"), kind);
        // Signing in and choosing come before this point; clearing the record leaves only the
        // refresh's own requests for the count below.
        m_program->exchange().calls().clear();

        named<QAction>(form, "seekMenuItem")->trigger();

        int counts = 0;
        for (const fakeexchange::RecordedCall& call : m_program->exchange().calls().entries())
            counts += call.operation == QLatin1String("GetViewBidCountN") ? 1 : 0;
        QCOMPARE(counts, 1);
        QVERIFY(named<QTreeView>(view, "cxDBTreeList1")->model()->rowCount() > 0);
        QCOMPARE(named<QAction>(form, "tool_del_TB")->isEnabled(), deleteEnabled);
        QCOMPARE(named<QAction>(form, "deleteMenuItem")->isEnabled(), deleteEnabled);
        QVERIFY(named<QAction>(form, "tool_edit_TB")->isEnabled());
        QVERIFY(!named<QAction>(form, "tool_seek_TB")->isChecked());
    }

    void refreshShowsTheSessionsBids()
    {
        m_program->connect();
        Tmain_Form& form = m_program->form();
        chooseFromOpenList(named<DropDownCombo>(form, "name_session_LookCombo"),
            [&] { return named<DropDownCombo>(form, "name_session_LookCombo")->findData(1234); });
        TUniView& view = *named<TUniView>(form, "UniView");
        choose(named<DropDownCombo>(view, "cbxNaprav"), QStringLiteral("продажа"));
        choose(named<DropDownCombo>(view, "cbxView"), QStringLiteral("Мои заявки"));
        // A disabled action ignores trigger(), so this check makes a disabled refresh fail here
        // and not later as an empty list.
        QVERIFY(named<QAction>(form, "tool_seek_TB")->isEnabled());
        named<QAction>(form, "tool_seek_TB")->trigger();

        const int own = named<QLabel>(view, "pnlAllLot")->text().toInt();
        QVERIFY(own > 0);
        QCOMPARE(named<QTreeView>(view, "cxDBTreeList1")->model()->rowCount(), std::min(own, 40));
        // The user's own bids are listed: they may be deleted.
        QVERIFY(named<QAction>(form, "tool_del_TB")->isEnabled());

        choose(named<DropDownCombo>(view, "cbxView"), QStringLiteral("Все заявки"));
        named<QAction>(form, "seekMenuItem")->trigger();
        QCOMPARE(named<QLabel>(view, "pnlAllLot")->text(), QStringLiteral("95"));
        QVERIFY(!named<QAction>(form, "tool_del_TB")->isEnabled());
        // QScrollBar clamps the value to its maximum, so page 3 is reached only if the refresh
        // raised the maximum to 3 for the 95 bids.
        named<QScrollBar>(view, "cxScrollBar1")->setValue(3);
        QCOMPARE(named<QLabel>(view, "pnlViewAct")->text(), QStringLiteral("81-120"));
        // Pages 1 and 2 hold 80 of the 95 bids, which leaves 15, though the label names the full
        // page.
        QCOMPARE(named<QTreeView>(view, "cxDBTreeList1")->model()->rowCount(), 15);

        named<QTabWidget>(form, "cxPageControl1")->setCurrentIndex(Tmain_Form::PageArchive);
        // Both views have children of the same names, so the lookups below start from the archive
        // view, not from the form.
        TUniArchView& archive = *named<TUniArchView>(form, "UniArchView");
        chooseRowInList(named<DropDownCombo>(archive, "name_session_LookCombo"), 0);
        choose(named<DropDownCombo>(archive, "cbxNaprav"), QStringLiteral("продажа"));
        choose(named<DropDownCombo>(archive, "cbxView"), QStringLiteral("Все заявки"));
        named<QAction>(form, "tool_seek_TB")->trigger();
        QVERIFY(named<QTreeView>(archive, "cxDBTreeList1")->model()->rowCount() > 0);
        QCOMPARE(named<QLabel>(archive, "number_ses_Label")->text(), QStringLiteral("1180"));
    }
};

QTEST_MAIN(TestViewsProgram)
#include "tst_viewsprogram.moc"

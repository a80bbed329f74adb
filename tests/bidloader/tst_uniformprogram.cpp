// The bid-entry form inside the signed-in program: the main window creates it for the chosen goods
// group, and the form reads the program's state through the main window.
#include "MainFormExchange.h"

#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotSender.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "bidloader/mainwindow/ProgramStart.h"
#include "support/MessageBoxScript.h"
#include "support/NamedChild.h"
#include "support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>

using fakeexchange::RecordedCall;
using testsupport::named;

// Drives the main window as a user would, choosing a session, the edit page and a goods group,
// then works on the bid form that appears. Toolbar commands go through click(), while rows, cells
// and marks are often set directly on the form or its model. The results are read back from the
// lot counter, the enabled state of the send commands, the batch-send window and the calls the
// fake exchange recorded. m_exchange is set up anew for each test, and window() is valid only
// between its setUp and tearDown.
class TestUniFormProgram : public QObject {
    Q_OBJECT

private:
    MainFormExchange m_exchange;

    SessionsForm& window() { return *m_exchange.form; }

    // The edit page with the form of the oilseeds group on show.
    TUniForm* showOilseedsForm()
    {
        chooseSession(window(), 1234);
        QTabBar* tabs = named<QTabWidget>(window(), "cxPageControl1")->tabBar();
        // The page constant doubles as the tab index: the click lands in the middle of that tab's
        // rectangle, so it takes the same path as a real page change.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tmain_Form::PageEdit).center());
        chooseInList(named<DropDownCombo>(window(), "cbGoodsGroup"), QStringLiteral("Масличные культуры"));
        // May be null if the group choice made no form, so each test that calls this helper
        // verifies the pointer before using it.
        return window().bidEntryForms().getUniFormObj();
    }

    // Clicks the check-style tool button, which is released when its command has run.
    void click(const char* command)
    {
        auto* action = named<QAction>(window(), command);
        // The first toolbar found has to be the one holding the action; for an action it doesn't
        // hold, widgetForAction gives null and there is nothing to click.
        QTest::mouseClick(window().findChild<QToolBar*>()->widgetForAction(action), Qt::LeftButton);
        // A failed check here leaves only this helper: the test is marked as failed, but the
        // calling slot runs on to its next line.
        QVERIFY2(!action->isChecked(), command);
    }

private slots:
    void init() { m_exchange.setUp(); }
    void cleanup() { m_exchange.tearDown(); }

    void goodsGroupShowsItsFullBidTable()
    {
        chooseSession(window(), 1234);
        QTabBar* tabs = named<QTabWidget>(window(), "cxPageControl1")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tmain_Form::PageEdit).center());
        chooseInList(named<DropDownCombo>(window(), "cbGoodsGroup"), QStringLiteral("Масличные культуры"));
        TUniForm* form = window().bidEntryForms().getUniFormObj();
        QVERIFY(form);
        QCOMPARE(form->bidType(), 2);
        QCOMPARE(form->columnCount(), 150);
        QVERIFY(form->isVisible());
        QCOMPARE(named<QLabel>(window(), "lblBidsCounter")->text(), QStringLiteral("0"));

        // The lot is added on the form itself, not through the toolbar, and the window's counter
        // still has to follow from 0 to 1.
        const QModelIndex lot = form->addLot();
        QCOMPARE(named<QLabel>(window(), "lblBidsCounter")->text(), QStringLiteral("1"));

        // The goods list is that of the chosen group, asked with the signed-in trader in the row.
        const QModelIndex goods = lot.siblingAtColumn(form->columnIndex(u"NAME_GOOD"));
        auto* rows = named<QTreeView>(*form, "cxTreeList1");
        rows->setCurrentIndex(goods);
        rows->edit(goods);
        // While a cell is being edited, indexWidget returns its open editor, which gives the test
        // the combo box the delegate made.
        auto* combo = qobject_cast<QComboBox*>(rows->indexWidget(goods));
        QVERIFY(combo);
        // The list may drop down only after the event loop has run, so the test waits for it
        // before reading the items.
        QTRY_VERIFY(combo->view()->isVisible());
        QCOMPARE(combo->itemText(0), QStringLiteral("Рапс"));
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        // Qt deletes a closed editor later, from the event loop, hence the wait until the cell has
        // no widget.
        QTRY_VERIFY(!rows->indexWidget(goods));
        QList<RecordedCall> lists;
        // The fake records calls of other operations too, so the goods list requests are filtered
        // out by name and the first of them is examined.
        for (const RecordedCall& call : m_exchange.fake->calls().entries()) {
            if (call.operation == QLatin1String("GetNsiData2"))
                lists.append(call);
        }
        QVERIFY(!lists.isEmpty());
        QCOMPARE(lists.first().params.value(QStringLiteral("iStartId")).toInt(), 2);
        const QStringList context = lists.first().params.value(QStringLiteral("DataArr")).toStringList();
        // DataArr is a flat list with two entries per column, the value being the second: column
        // 3, for example, has its value at 2 * 3 + 1 = 7. Looking the index up by column name
        // keeps the check valid if columns move.
        QCOMPARE(context.at(2 * form->columnIndex(u"id_trader") + 1), QStringLiteral("77"));
        QCOMPARE(context.at(2 * form->columnIndex(u"id_session") + 1), QStringLiteral("1234"));
    }

    void serviceColumnsNameTheClientABrokerActsFor()
    {
        // The sign-in is changed before a session or client is chosen, so the form is created with
        // the broker and the chosen client already in the program's state.
        m_exchange.signInAs(ExchangeProgram::broker());
        chooseSession(window(), 1234);
        named<QAction>(window(), "client_show_TB")->trigger();
        m_exchange.chooseClient(NivaAgro);
        const QString client = window().session().clientName;
        // Without this check an empty client name would match an empty cell below, and the test
        // would pass while proving nothing.
        QVERIFY(!client.isEmpty());
        QTabBar* tabs = named<QTabWidget>(window(), "cxPageControl1")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tmain_Form::PageEdit).center());
        chooseInList(named<DropDownCombo>(window(), "cbGoodsGroup"), QStringLiteral("Масличные культуры"));
        TUniForm* form = window().bidEntryForms().getUniFormObj();
        QVERIFY(form);
        const QModelIndex lot = form->addLot();
        form->sender().AppendRowData(lot);
        // The two columns differ despite their similar names: name_fclient takes the client's
        // name, name_client the registration number.
        QCOMPARE(form->cell(lot, u"name_fclient").text(), client);
        QCOMPARE(form->cell(lot, u"name_client").text(), window().session().reg_number_client);
    }

    void addAndDeleteCommandsWorkOnTheRowsOfTheFormOnShow()
    {
        TUniForm* form = showOilseedsForm();
        QVERIFY(form);
        auto* rows = named<QTreeView>(*form, "cxTreeList1");
        click("tool_add_TB");
        click("tool_add_TB"); // the new lot is focused: another lot
        LotRowsModel* model = form->model();
        QCOMPARE(model->lotCount(), 2);
        QCOMPARE(named<QLabel>(window(), "lblBidsCounter")->text(), QStringLiteral("2"));
        const QModelIndex first = model->index(0, 0);
        form->setCell(first, u"WOOD", UniCell::of(QStringLiteral("Рапс")));
        // The position is added after WOOD is set on the lot and then made current, because the
        // add command acts by the row in focus. It is position 0, so the one the click adds is row
        // 1 under the same lot.
        rows->setCurrentIndex(form->addPosition(first));
        click("tool_add_TB"); // a position focused: a position of its lot, with its values
        QCOMPARE(model->rowCount(first), 2);
        QCOMPARE(form->cell(model->index(1, 0, first), u"WOOD").text(), QStringLiteral("Рапс"));

        click("tool_del_TB"); // the focused position
        QCOMPARE(model->rowCount(first), 1);
        // An index without a parent is a lot: this is the second lot, not a position of the first.
        // Deleting it takes the count from 2 to 1.
        rows->setCurrentIndex(model->index(1, 0));
        click("tool_del_TB");
        QCOMPARE(model->lotCount(), 1);

        testsupport::MessageBoxScript boxes;
        // The answer is queued before the click, since the box comes up while the command runs and
        // the test can't act in between.
        boxes.answer(platform::MsgResult::Ok);
        // An invalid index clears the focus, so the delete command has no row to work on: it must
        // report that and leave the remaining lot alone.
        rows->setCurrentIndex({});
        click("tool_del_TB");
        QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Не выбрана запись для удаления!") });
        QCOMPARE(model->lotCount(), 1);
    }

    void collapsedLotShowsTheChosenGoodsGroup()
    {
        TUniForm* form = showOilseedsForm();
        QVERIFY(form);
        click("tool_add_TB");
        const QModelIndex lot = form->model()->index(0, 0);
        // The lot needs a child row, as a row without children has nothing to collapse.
        form->addPosition(lot);
        named<QTreeView>(*form, "cxTreeList1")->collapse(lot);
        const QModelIndex group = lot.siblingAtColumn(form->columnIndex(u"NAME_STAT_GROUP"));
        QCOMPARE(group.data().toString(), QStringLiteral("Масличные культуры"));
        // The group name appears only in what the model displays; the lot's own cell stays unset,
        // so code reading the cell must not expect the name there.
        QVERIFY(form->cell(lot, u"NAME_STAT_GROUP").isUnset());
    }

    void marksOfTheLotsDecideBetweenSingleAndBatchSend()
    {
        TUniForm* form = showOilseedsForm();
        QVERIFY(form);
        auto* packet = named<QAction>(window(), "packet_TB");
        auto* send = named<QAction>(window(), "tool_send_TB");
        click("tool_add_TB");
        const QModelIndex lot = form->model()->index(0, 0);
        const QModelIndex mark = lot.siblingAtColumn(form->columnIndex(u"CHECK"));
        // Marks are written through the check-state role, as a click on a check box would do. One
        // marked lot is enough to turn the batch command on and the single send off; the two are
        // checked as opposites throughout this test.
        QVERIFY(form->model()->setData(mark, int(Qt::Checked), Qt::CheckStateRole));
        QVERIFY(packet->isEnabled());
        QVERIFY(!send->isEnabled());
        QVERIFY(form->model()->setData(mark, int(Qt::Unchecked), Qt::CheckStateRole));
        // Turning the single send back on may take a pass of the event loop, so this is polled.
        // Once it has happened, the batch command is expected to be off already.
        QTRY_VERIFY(send->isEnabled());
        QVERIFY(!packet->isEnabled());
        // The lot is unmarked at this point, so the batch command can only come on if this action
        // marks it.
        named<QAction>(*form, "pickup")->trigger();
        QVERIFY(packet->isEnabled());
        // Deleting the last lot leaves nothing for the batch send.
        named<QTreeView>(*form, "cxTreeList1")->setCurrentIndex(lot);
        click("tool_del_TB");
        QVERIFY(!packet->isEnabled());
        QVERIFY(send->isEnabled());
    }

    // Deleting the last lot clears the batch-send window and closes it: no session stays ticked,
    // "Подать" is off and the log is empty, so no later click sends to the old sessions.
    void deletingTheLastLotDisarmsTheBatchWindow()
    {
        TUniForm* form = showOilseedsForm();
        QVERIFY(form);
        click("tool_add_TB");
        const QModelIndex lot = form->model()->index(0, 0);
        named<QAction>(*form, "pickup")->trigger();
        named<QAction>(window(), "packet_TB")->trigger();
        // The batch window is taken from the program's set of windows, and the same object is used
        // again when it is shown a second time below.
        TMultySessionsForm& batch = m_exchange.program->windows().multySessionsForm();
        QTRY_VERIFY(batch.isVisible());
        auto* sessions = named<QStandardItemModel>(batch, "multySess_CDS");
        // The session list fills after the window appears; item(1, 0) would be null if the row
        // were touched too early.
        QTRY_VERIFY(sessions->rowCount() == 3);
        sessions->item(1, 0)->setCheckState(Qt::Checked);
        auto* exec = named<QPushButton>(batch, "exec_Btn");
        QVERIFY(exec->isEnabled());
        // A line is put in the log by hand, with nothing sent, so that the check for an empty log
        // below has something to prove.
        batch.AppendLog(QStringLiteral("Сессия: 1240; Номер лота: 1; Результат: Принят"));

        named<QTreeView>(*form, "cxTreeList1")->setCurrentIndex(lot);
        click("tool_del_TB");

        QVERIFY(!batch.isVisible());
        QVERIFY(!exec->isEnabled());
        QVERIFY(named<QTextEdit>(batch, "cxRichEdit1")->toPlainText().isEmpty());
        for (int row = 0; row < sessions->rowCount(); ++row)
            QCOMPARE(sessions->item(row, 0)->checkState(), Qt::Unchecked);
        // A new lot marked and the window shown again: a session must be ticked anew.
        click("tool_add_TB");
        named<QAction>(*form, "pickup")->trigger();
        named<QAction>(window(), "packet_TB")->trigger();
        QTRY_VERIFY(batch.isVisible());
        // A marked lot alone doesn't arm the button: it needs a ticked session as well, and the
        // earlier tick must not have survived.
        QVERIFY(!exec->isEnabled());
        sessions->item(1, 0)->setCheckState(Qt::Checked);
        QVERIFY(exec->isEnabled());
        batch.hide();
    }

    // The batch command shows the batch-send window centred on the main window.
    void batchWindowOpensCentredOnTheMainWindow()
    {
        TUniForm* form = showOilseedsForm();
        QVERIFY(form);
        click("tool_add_TB");
        named<QAction>(*form, "pickup")->trigger();
        // The window gets a fixed place and size before the command runs, as the batch window
        // takes its position from it when shown. Without window decorations the centre would be
        // (539, 379), from x = (40 + 1039) / 2 and y = (30 + 729) / 2 in whole numbers.
        window().setGeometry(40, 30, 1000, 700);
        named<QAction>(window(), "packet_TB")->trigger();
        TMultySessionsForm& batch = m_exchange.program->windows().multySessionsForm();
        QTRY_VERIFY(batch.isVisible());
        // Frame geometry includes the window manager's decorations, which may be unknown until the
        // window is exposed, so the centres are compared only after that.
        QVERIFY(QTest::qWaitForWindowExposed(&batch));
        QCOMPARE(batch.frameGeometry().center(), window().frameGeometry().center());
        batch.hide();
    }

    // A marked lot goes to the sessions ticked in the batch-send window, whose log shows each lot's
    // line, and the exchange then holds it in each of them.
    void batchSendFromTheBatchWindow()
    {
        TUniForm* form = showOilseedsForm();
        QVERIFY(form);
        click("tool_add_TB");
        const QModelIndex lot = form->model()->index(0, 0);
        form->setCell(lot, u"NAME_GOOD", UniCell::of(QStringLiteral("Рапс опытный")));
        form->setCell(lot, u"ID_NAPRAV", UniCell::of(QStringLiteral("продажа")));
        QVERIFY(form->model()->setData(
            lot.siblingAtColumn(form->columnIndex(u"CHECK")), int(Qt::Checked), Qt::CheckStateRole));
        named<QAction>(window(), "packet_TB")->trigger();
        TMultySessionsForm& batch = m_exchange.program->windows().multySessionsForm();
        QTRY_VERIFY(batch.isVisible());
        auto* sessions = named<QStandardItemModel>(batch, "multySess_CDS");
        QTRY_VERIFY(sessions->rowCount() == 3);
        for (int row = 0; row < sessions->rowCount(); ++row) {
            // The session number is kept as user data in column 3 while the tick is in column 0.
            // Choosing rows by number keeps the test independent of the order in which sessions
            // are listed.
            const int session = sessions->item(row, 3)->data(Qt::UserRole).toInt();
            if (session == 1240 || session == 1246)
                sessions->item(row, 0)->setCheckState(Qt::Checked);
        }
        // The log is read straight after this click with no waiting, so the whole send has to be
        // finished by the time the click handler returns.
        QTest::mouseClick(named<QPushButton>(batch, "exec_Btn"), Qt::LeftButton);
        const QStringList log
            = named<QTextEdit>(batch, "cxRichEdit1")->toPlainText().split(QLatin1Char('\n'));
        // Two sessions give six lines: the lot's line for 1240 is at index 1, that for 1246 three
        // further on at 4, and the closing tally at 5. A trailing line break in the log would add
        // an empty seventh entry and fail here.
        QCOMPARE(log.size(), 6);
        QVERIFY2(log.at(1).startsWith(QStringLiteral("Сессия: 1240; Номер лота: 1; Результат: Принят Лот")),
            qPrintable(log.at(1)));
        QVERIFY2(log.at(4).startsWith(QStringLiteral("Сессия: 1246; Номер лота: 1; Результат: Принят Лот")),
            qPrintable(log.at(4)));
        // The tally reads 1 although both sessions accepted the lot, so it isn't a sum of the
        // acceptances in the whole log.
        QCOMPARE(log.at(5), QStringLiteral("Принято заявок: 1.  Отклонено заявок: 0."));
        batch.hide();
    }
};

HV_TEST_MAIN(TestUniFormProgram)
#include "tst_uniformprogram.moc"

// The main window's commands on the views in the running program against the fake exchange: deleting
// a lot, the deposit window, the consignees of a viewed lot and the search over all sessions.
#include "ExchangeProgram.h"
#include "FilterDriving.h"
#include "MainFormExchange.h"

#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/lotguard/LotDeletionGuard.h"
#include "bidloader/mainwindow/CargoInfo.h"
#include "bidloader/mainwindow/SeekOverSess.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/views/DepositButton.h"
#include "bidloader/views/UUniView.h"
#include "bidloader/views/ViewBidsModel.h"
#include "bidloader/views/deposit.h"
#include "components/common/WorkerThread.h"
#include "dataset/ClientDataSet.h"
#include "fakes/exchange/BidBook.h"
#include "fakes/exchange/LotDeletionAnswers.h"
#include "fakes/exchange/SentDataSetParams.h"
#include "support/MessageBoxScript.h"
#include "support/ModalDialogDriver.h"
#include "support/NamedChild.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <memory>

using fakeexchange::RecordedCall;
using platform::MsgResult;
using testsupport::named;

namespace {

// These texts are compared whole with what the message boxes showed, punctuation included, so a
// change of wording in the program has to be repeated here.
const QString confirmText
    = QStringLiteral("Вы действительно хотите удалить выбранный Вами лот из торговой системы?");
const QString notDeletedText = QStringLiteral("Невозможно удалить выбранный лот!");
// In the tests this box is followed by a second one carrying the channel's own failure text, which
// is not fixed and is therefore checked only for not being empty.
const QString failedText = QStringLiteral("Ошибка при удалении лота!");
const QString otherTraderText = QStringLiteral("Вы не можете удалить заявку поданную другим трейдером!");
// Shown alone after the confirmation: with the answer lost, the program can claim neither success
// nor failure and sends the user to look for the lot.
const QString unansweredText
    = QStringLiteral("Ответ на удаление лота не получен! Лот мог быть удален из торговой системы. Перед "
                     "повторным удалением проверьте его наличие на странице \"Поданные заявки\".");

// The text with its blanks as the no-break spaces that group thousands.
QString nbsp(QString text)
{
    // Every blank is replaced, so this suits number texts only. For example, "1 500,50" becomes
    // the same text with U+00A0 between 1 and 500. The parameter is a copy, so the caller's text
    // is left alone.
    return text.replace(u' ', QChar(0x00A0));
}

// A parameter's value as a dataset request sent it.
QVariant sentParam(const RecordedCall& call, const QString& name)
{
    return fakeexchange::sentDataSetParam(call, name);
}

} // namespace

// Tests the commands through the widgets and actions a user would reach, found by object name, and
// judges them by three things: the message boxes shown, the requests the fake exchange recorded,
// and the state of the views afterwards. The usual course is to list some bids, clear the recorded
// calls, script the answers to the boxes, trigger the action, and only then compare. The scripts
// and dialog drivers have to exist before the trigger, because the boxes and dialogs come up while
// it runs.
class TestViewCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<ExchangeProgram> m_program;

    // These accessors look everything up afresh through m_program, so they may be used only
    // between init() and cleanup().
    Tmain_Form& form() { return m_program->form(); }
    TUniView& view() { return *named<TUniView>(form(), "UniView"); }
    QTreeView* bids() { return named<QTreeView>(view(), "cxDBTreeList1"); }
    // The cast is unchecked: it holds only while the tree shows ViewBidsModel directly. A proxy
    // model put between them would have to be unwrapped here.
    ViewBidsModel* bidsModel() { return static_cast<ViewBidsModel*>(bids()->model()); }
    fakeexchange::FakeExchange& exchange() { return m_program->exchange(); }

    // Collects the recorded calls whose operation has this name or whose ProviderName parameter
    // has it, so one helper serves plain operations as well as dataset providers such as
    // odpDelLot. A call that matches both ways is taken once. The calls are copied in recorded
    // order, so the list remains usable after the log is cleared or grows.
    QList<RecordedCall> callsOf(const QString& name)
    {
        QList<RecordedCall> found;
        for (const RecordedCall& call : exchange().calls().entries()) {
            if (call.operation == name
                || call.params.value(QStringLiteral("ProviderName")).toString() == name)
                found.append(call);
        }
        return found;
    }

    // The broker (trader 77) signed in, the session chosen and its bids of that direction and kind
    // listed by the refresh command.
    void showBids(int session, const QString& direction, const QString& kind)
    {
        // The order matters: the session and both filters have to be set before the refresh reads
        // them. The check for rows keeps later comparisons from passing on an empty list.
        m_program->connect();
        chooseSession(form(), session);
        named<QComboBox>(view(), "cbxNaprav")->setCurrentText(direction);
        named<QComboBox>(view(), "cbxView")->setCurrentText(kind);
        named<QAction>(form(), "tool_seek_TB")->trigger();
        QVERIFY(bidsModel()->rowCount() > 0);
        // Cleared last, so that the requests counted afterwards come from the command under test
        // and not from signing in or listing.
        exchange().calls().clear();
    }

    // Top-level rows only, in the order shown; sub-lots are not included. The deletion test relies
    // on this order to work out which lot should get the focus next.
    QList<int> lotIds()
    {
        QList<int> ids;
        for (int r = 0; r < bidsModel()->rowCount(); ++r)
            ids.append(bidsModel()->value(bidsModel()->index(r, 0), QStringLiteral("id_good")).toInt());
        return ids;
    }

    // The archive page of the user's own sales in the first archived session; its lot list.
    QTreeView* showOwnArchivedSales()
    {
        // The archive page has to be current before the refresh is triggered, since the same
        // tool_seek_TB action also refreshes the current bids. Unlike showBids(), this neither
        // checks that rows arrived nor clears the recorded calls; callers do so where they need
        // it.
        m_program->connect();
        chooseSession(form(), 1235);
        named<QTabWidget>(form(), "cxPageControl1")->setCurrentIndex(Tmain_Form::PageArchive);
        auto* archive = named<TUniView>(form(), "UniArchView");
        // Row 0 of the drop-down list is the first archived session. The tests that follow expect
        // lot 910164 in it.
        chooseRowInList(named<DropDownCombo>(*archive, "name_session_LookCombo"), 0);
        named<QComboBox>(*archive, "cbxNaprav")->setCurrentText(QStringLiteral("продажа"));
        named<QComboBox>(*archive, "cbxView")->setCurrentText(QStringLiteral("Мои заявки"));
        named<QAction>(form(), "tool_seek_TB")->trigger();
        return named<QTreeView>(*archive, "cxDBTreeList1");
    }

    // The dataset requests of that provider.
    QList<RecordedCall> providerCalls(const QString& provider)
    {
        // Narrower than callsOf(): only AS_GetRecords calls count, so another kind of call to the
        // same provider is left out when a test counts loads.
        QList<RecordedCall> found;
        for (const RecordedCall& call : callsOf(QStringLiteral("AS_GetRecords"))) {
            if (call.params.value(QStringLiteral("ProviderName")).toString() == provider)
                found.append(call);
        }
        return found;
    }

    // Makes the lot's row the current one, which is what the commands act on. If the lot is not
    // listed, the check fails and the current row stays as it was.
    void focusGood(int idGood)
    {
        const QModelIndex row = bidsModel()->indexOfGood(idGood);
        QVERIFY(row.isValid());
        bids()->setCurrentIndex(row);
    }

    // The first own lot on the page with sub-lots, or without when subLots is false.
    int ownLot(bool subLots)
    {
        // Ownership is not checked here; it follows from the view kind the caller listed. The last
        // row is skipped so that another lot follows the one returned: with three rows only rows 0
        // and 1 are candidates. This gives the deletion test a next lot to expect the focus on.
        for (int r = 0; r < bidsModel()->rowCount(); ++r) {
            const QModelIndex lot = bidsModel()->index(r, 0);
            if (bidsModel()->hasSubLots(lot) == subLots && r + 1 < bidsModel()->rowCount())
                return bidsModel()->value(lot, QStringLiteral("id_good")).toInt();
        }
        // No lot id is negative, so -1 tells the caller that the page holds no suitable lot.
        return -1;
    }

    // A double click as the user makes it: a click, then the second press.
    static void doubleClick(QTreeView* grid, const QModelIndex& index)
    {
        // visualRect() is in viewport coordinates, hence the events go to the viewport. The item
        // has to be expanded and scrolled into sight beforehand, or the rectangle is empty or
        // outside. The single click comes first because an item view takes a double click as one
        // on the item only when that item was pressed before.
        const QPoint at = grid->visualRect(index).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }

    // The current-bids page shown by the user, with the commands it offers.
    void showCurrentBidsPage()
    {
        // Goes by way of the edit page because a tab widget reports no page change when the wanted
        // page is already current. The detour makes sure the main window handles the switch and
        // sets its commands for the page.
        auto* pages = named<QTabWidget>(form(), "cxPageControl1");
        pages->setCurrentIndex(Tmain_Form::PageEdit);
        pages->setCurrentIndex(Tmain_Form::PageCurrentBids);
    }

    // The change is made on a copy of the scenario's book, which then takes its place. Rows the
    // program has already listed stay as they are until the next refresh, so a test can make the
    // view and the exchange disagree on purpose.
    void changeBook(const std::function<void(fakeexchange::BidBook&)>& change)
    {
        auto book = std::make_shared<fakeexchange::BidBook>(*exchange().scenario().bidBook());
        change(*book);
        exchange().scenario().setBidBook(book);
    }

private slots:
    // Qt Test calls this before every data row as well as every test, so scripted replies, book
    // changes and the chosen session do not carry over.
    void init() { m_program = std::make_unique<ExchangeProgram>(); }

    // The program goes first, then the test waits for the worker threads to end. A thread still
    // running would otherwise reach into the next test, which starts with a program of its own.
    void cleanup()
    {
        m_program.reset();
        QTRY_COMPARE(components::liveWorkerCount(), 0);
    }

    void deletion_data()
    {
        // The first three columns set the scene: what is focused, what the exchange does, and the
        // answer to the confirmation. The others are the outcome expected from it.
        QTest::addColumn<QString>("focus"); // "lot", "sub-lot", "null trader"
        QTest::addColumn<QString>("exchangeSide"); // "", "gone", "channel", "lost"
        QTest::addColumn<MsgResult>("confirm");
        QTest::addColumn<QStringList>("boxes");
        // Whether a deletion request went out, and below, whether the view was read again. They
        // differ for the lot of nobody: nothing is sent, yet the view is refreshed.
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("refreshed");
        QTest::addColumn<bool>("lotShown");
        // "next" means the neighbour of the deleted lot, "same" the lot that was focused before
        // the command.
        QTest::addColumn<QString>("focusAfter"); // "next", "same"

        QTest::newRow("accepted") << "lot"
                                  << "" << MsgResult::Yes << QStringList { confirmText } << true << true
                                  << false << "next";
        QTest::newRow("sub-lot focused: its lot goes")
            << "sub-lot"
            << "" << MsgResult::Yes << QStringList { confirmText } << true << true << false << "next";
        QTest::newRow("not confirmed")
            << "lot"
            << "" << MsgResult::No << QStringList { confirmText } << false << false << true << "same";
        QTest::newRow("lot of nobody: refused here")
            << "null trader"
            << "" << MsgResult::Yes << QStringList { confirmText, otherTraderText } << false << true << true
            << "same";
        // The lot is taken out of the exchange's book behind the view's back. The refusal is
        // followed by a refresh, so the lot disappears from the list although this command did not
        // delete it. The 0 in the last text is replaced by the lot's id in the test.
        QTest::newRow("refused by the exchange")
            << "lot"
            << "gone" << MsgResult::Yes
            << QStringList { confirmText, notDeletedText, fakeexchange::unknownLotText(0) } << true << true
            << false << "next";
        // The request fails outright and the view is not read again, so the lot stays listed and
        // focused. The empty third text stands for the channel's own message.
        QTest::newRow("channel fails")
            << "lot"
            << "channel" << MsgResult::Yes << QStringList { confirmText, failedText, QString() } << true
            << false << true << "same";
        // The exchange deleted the lot and its answer was lost: the user reads that the outcome is
        // unknown, and the view read again shows the lot gone.
        QTest::newRow("answer lost") << "lot"
                                     << "lost" << MsgResult::Yes
                                     << QStringList { confirmText, unansweredText } << true << true << false
                                     << "next";
    }

    // The delete command on the current-bids view: the confirmation, the request, what the exchange
    // answered, the view refreshed or not, and the focus after it.
    void deletion()
    {
        QFETCH(QString, focus);
        QFETCH(QString, exchangeSide);
        QFETCH(MsgResult, confirm);
        QFETCH(QStringList, boxes);
        QFETCH(bool, sent);
        QFETCH(bool, refreshed);
        QFETCH(bool, lotShown);
        QFETCH(QString, focusAfter);

        // This has to happen before the bids are listed, or the lot would not be among the rows.
        // The book files it under trader 77, which puts it among the own bids, while its row has a
        // null id_trader, which is what the program refuses.
        if (focus == QLatin1String("null trader")) {
            // A lot listed among the trader's own whose row names no trader.
            changeBook([](fakeexchange::BidBook& book) {
                fakeexchange::HeldLot held;
                held.row = { { "id_good", 919999 }, { "add_good", -1 }, { "NAME_GOOD", "Просо" },
                    { "id_trader", QVariant() } };
                held.direction = QStringLiteral("продажа");
                held.trader = 77;
                book.addLot(false, 1234, held);
            });
        }
        showBids(1234, QStringLiteral("продажа"), QStringLiteral("Мои заявки"));
        // A sub-lot case needs a lot that has sub-lots; the other cases take a lot without any.
        // The lot of nobody is addressed by the id given to it above.
        int lot = focus == QLatin1String("null trader") ? 919999 : ownLot(focus == QLatin1String("sub-lot"));
        QVERIFY(lot > 0);
        const QList<int> before = lotIds();
        // Worked out before the deletion, while the lot still has neighbours. With lots 10, 20,
        // 30, deleting 20 gives 30; deleting 30 finds nothing after it and falls back to 20.
        const int next = before.value(before.indexOf(lot) + 1, before.value(before.indexOf(lot) - 1));
        // The count shown before the deletion; after a refresh without the lot it has to be one
        // less.
        const int total = named<QLabel>(view(), "pnlAllLot")->text().toInt();
        focusGood(lot);
        // Row 0 under the lot is its first sub-lot. The lot itself is what should be deleted, so
        // the variable lot keeps the parent's id.
        if (focus == QLatin1String("sub-lot"))
            bids()->setCurrentIndex(bidsModel()->index(0, 0, bidsModel()->indexOfGood(lot)));
        // The exchange's side is arranged only now, after listing, so the view still shows the lot
        // when the command runs.
        if (exchangeSide == QLatin1String("gone")) {
            changeBook([lot](fakeexchange::BidBook& book) { book.removeLot(lot); });
            boxes[2] = fakeexchange::unknownLotText(lot);
        } else if (exchangeSide == QLatin1String("channel")) {
            // This reply is put before the usual ones and serves one call only: the deletion gets
            // HTTP status 500 and later requests are answered normally.
            exchange().scenario().prependReply(QStringLiteral("IAppServerSOAP"), QStringLiteral("odpDelLot"),
                QJsonObject {
                    { "fault", QJsonObject { { "kind", "http" }, { "status", 500 } } }, { "once", true } });
        } else if (exchangeSide == QLatin1String("lost")) {
            exchange().scenario().prependReply(QStringLiteral("IAppServerSOAP"), QStringLiteral("odpDelLot"),
                QJsonObject { { "fault", QJsonObject { { "kind", "lost" } } }, { "once", true } });
        }

        testsupport::MessageBoxScript script;
        // Answers are used in the order of the boxes: first the confirmation, then Ok for each
        // remaining box. With only the confirmation expected the second call adds zero answers.
        script.answer(confirm);
        script.answer(MsgResult::Ok, int(boxes.size()) - 1);
        named<QAction>(form(), "tool_del_TB")->trigger();

        QStringList shown = script.texts();
        // The wording of the channel's failure is not part of this test. It is checked for being
        // present and then blanked, so that the list can be compared with the expected one as a
        // whole. The size check comes first because the third text is accessed by index.
        if (exchangeSide == QLatin1String("channel")) {
            QCOMPARE(shown.size(), 3);
            QVERIFY(!shown[2].isEmpty()); // the channel's failure in the default error box
            shown[2].clear();
        }
        QCOMPARE(shown, boxes);
        QCOMPARE(script.shown().first().caption, QStringLiteral("Подтверждение удаления лота"));
        const QList<RecordedCall> requests = callsOf(QStringLiteral("odpDelLot"));
        QCOMPARE(requests.size(), sent ? 1 : 0);
        // GetViewBidCountN is asked when the view is read again, so its presence among the calls
        // is the sign of a refresh.
        QCOMPARE(callsOf(QStringLiteral("GetViewBidCountN")).isEmpty(), !refreshed);
        QCOMPARE(lotIds().contains(lot), lotShown);
        // The count is compared only when the view was read again and the lot is gone; in the
        // other cases it has no reason to drop.
        if (refreshed && !lotShown)
            QCOMPARE(named<QLabel>(view(), "pnlAllLot")->text().toInt(), total - 1);
        // The current index may lie in any column, so the id is read through column 0 of the same
        // row.
        const int focusedNow
            = bidsModel()->value(bids()->currentIndex().siblingAtColumn(0), "id_good").toInt();
        // After a deletion the focus has to land on the neighbour worked out earlier. When the lot
        // stays, it has to stay focused too, even if the view was refreshed in between.
        if (focusAfter == QLatin1String("next"))
            QCOMPARE(focusedNow, next);
        else if (focus != QLatin1String("sub-lot"))
            QCOMPARE(focusedNow, lot);
        // The toolbar command must not be left pressed, whether the lot was deleted, refused or
        // not confirmed.
        QVERIFY(!named<QAction>(form(), "tool_del_TB")->isChecked());
    }

    // What the exchange answers to a deletion reaches the user: a refusal says so and then gives the
    // exchange's text when it has one; an acceptance gives only its text, or nothing.
    void deletionAnswers_data()
    {
        // The code decides between acceptance (0) and refusal (-1). The text is independent of it,
        // so all four combinations are covered.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("boxes");
        const QString note = QStringLiteral("Лот снят с торгов.");
        QTest::newRow("accepted with a text") << 0 << note << QStringList { confirmText, note };
        QTest::newRow("accepted without a text") << 0 << "" << QStringList { confirmText };
        QTest::newRow("refused without a text") << -1 << "" << QStringList { confirmText, notDeletedText };
        QTest::newRow("refused with a text")
            << -1 << note << QStringList { confirmText, notDeletedText, note };
    }

    void deletionAnswers()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QStringList, boxes);
        showBids(1234, QStringLiteral("продажа"), QStringLiteral("Мои заявки"));
        focusGood(ownLot(false));
        // The scripted output parameters take the place of the exchange's own answer for this one
        // call. The test therefore checks the boxes, the request and the refresh, and not whether
        // the lot left the list.
        exchange().scenario().prependReply(QStringLiteral("IAppServerSOAP"), QStringLiteral("odpDelLot"),
            QJsonObject {
                { "out", QJsonObject { { "VNRET", code }, { "VsRetStr", text } } }, { "once", true } });

        testsupport::MessageBoxScript script;
        script.answer(MsgResult::Yes);
        // A single expected text means that nothing follows the confirmation, so no Ok is
        // prepared.
        if (boxes.size() > 1)
            script.answer(MsgResult::Ok, int(boxes.size()) - 1);
        named<QAction>(form(), "tool_del_TB")->trigger();

        QCOMPARE(script.texts(), boxes);
        QCOMPARE(callsOf(QStringLiteral("odpDelLot")).size(), 1);
        // The view is read again after a refusal as well as after an acceptance: a refused lot may
        // have changed at the exchange.
        QVERIFY(!callsOf(QStringLiteral("GetViewBidCountN")).isEmpty());
    }

    // With no lot focused the confirmed deletion sends nothing and says nothing more.
    void deletionWithoutAFocusedLot()
    {
        showBids(1234, QStringLiteral("продажа"), QStringLiteral("Мои заявки"));
        // An empty index takes the focus away while the rows stay listed, so it is the missing
        // focus and not an empty list that stops the deletion.
        bids()->setCurrentIndex({});
        testsupport::MessageBoxScript script;
        script.answer(MsgResult::Yes);
        named<QAction>(form(), "tool_del_TB")->trigger();
        // The question is still asked without a focused lot; the check for one comes after the
        // user has confirmed.
        QCOMPARE(script.texts(), QStringList { confirmText });
        QVERIFY(callsOf(QStringLiteral("odpDelLot")).isEmpty());
    }

    // Only the user's own bids can be deleted from the current-bids page: any other view kind is
    // refused before anything is asked or sent. The refresh turns the command off there; the
    // command refuses all the same when it runs.
    void deletionOutsideOwnBidsIsRefused()
    {
        showBids(1234, QStringLiteral("продажа"), QStringLiteral("Все заявки"));
        focusGood(ownLot(false));
        // The first barrier: the refresh has switched the command off for this view kind.
        QVERIFY(!named<QAction>(form(), "tool_del_TB")->isEnabled());
        // Triggering a disabled action does nothing, so it is enabled by hand to reach the second
        // barrier, the check inside the command itself.
        named<QAction>(form(), "tool_del_TB")->setEnabled(true);
        testsupport::MessageBoxScript script;
        script.answer(MsgResult::Ok);
        named<QAction>(form(), "tool_del_TB")->trigger();
        // The refusal is the only box: the confirmation must not appear first.
        QCOMPARE(script.texts(),
            QStringList { QStringLiteral(
                "Удаление заявки в режиме просмотра,отличном от \"Мои заявки\", невозможно!") });
        QVERIFY(callsOf(QStringLiteral("odpDelLot")).isEmpty());
    }

    // What the deletion request names: the lot itself, or the lot of a focused sub-lot, with its guard
    // and the session key.
    void deletionRequestNamesTheLot_data()
    {
        QTest::addColumn<bool>("subLots");
        QTest::addColumn<bool>("focusSubLot");
        // The group value expected in the request is 1 for a lot with sub-lots and 0 for one
        // without. Focusing a sub-lot changes neither the lot named nor this value.
        QTest::addColumn<int>("group");
        QTest::newRow("lone lot") << false << false << 0;
        QTest::newRow("lot with sub-lots") << true << false << 1;
        QTest::newRow("sub-lot") << true << true << 1;
    }

    // Uses the menu's delete command where the other deletion tests use the toolbar's, so both
    // ways into the deletion are covered.
    void deletionRequestNamesTheLot()
    {
        QFETCH(bool, subLots);
        QFETCH(bool, focusSubLot);
        QFETCH(int, group);
        showBids(1234, QStringLiteral("продажа"), QStringLiteral("Мои заявки"));
        const int lot = ownLot(subLots);
        focusGood(lot);
        // From here the focused row has an id of its own, and the request must still carry the
        // parent lot's id.
        if (focusSubLot)
            bids()->setCurrentIndex(bidsModel()->index(0, 0, bidsModel()->indexOfGood(lot)));
        testsupport::MessageBoxScript script;
        script.answer(MsgResult::Yes);
        named<QAction>(form(), "deleteMenuItem")->trigger();

        const QList<RecordedCall> requests = callsOf(QStringLiteral("odpDelLot"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(sentParam(requests.first(), "VNIDGOOD").toInt(), lot);
        QCOMPARE(sentParam(requests.first(), "VNIDGROUP").toInt(), group);
        QCOMPARE(sentParam(requests.first(), "VNIDSEL").toInt(), 1);
        // The expected guard is made with the program's own function from the trader and the lot.
        // This shows that the right two values went into it; how the guard is built is not tested
        // here.
        QCOMPARE(sentParam(requests.first(), "VSIDU").toString(), MakeDelLotGuard(77, lot));
        QCOMPARE(sentParam(requests.first(), "VSSESSIONKEY").toString(), QStringLiteral("DEMO-SESSION-KEY"));
        QVERIFY(!lotIds().contains(lot));
    }

    // Choosing a session with a deposit offered shows the button but neither asks for the figures nor
    // shows their window; a click does, a second click hides it, closing it releases the button.
    void depositWindow()
    {
        m_program->connect();
        // Cleared after signing in but before the session is chosen, so that a request for the
        // figures caused by the choice would be noticed.
        exchange().calls().clear();
        chooseSession(form(), 1235);
        auto* button = named<QAbstractButton>(view(), "depositBtn");
        // isVisibleTo() asks whether the button would show together with its view, so the result
        // does not depend on what is on screen at the moment.
        QVERIFY(button->isVisibleTo(&view()));
        QVERIFY(!button->isChecked());
        QVERIFY(callsOf(QStringLiteral("opGetDepositInfo")).isEmpty());
        // The window is created only when first needed; until the first click the view has no such
        // child.
        QVERIFY(!view().findChild<TdepositForm*>());

        QTest::mouseClick(button, Qt::LeftButton);
        auto* window = view().findChild<TdepositForm*>();
        QVERIFY(window && window->isVisible());
        const QList<RecordedCall> requests = callsOf(QStringLiteral("opGetDepositInfo"));
        QCOMPARE(requests.size(), 1);
        auto* grid = named<QTableView>(*window, "cxGrid1");
        // Two rows are offered, and the texts below show the formatting in the grid: thousands
        // grouped with no-break spaces, a comma before the decimals, "-" for one missing amount
        // and an empty cell for another.
        QCOMPARE(grid->model()->rowCount(), 2);
        auto text
            = [grid](int row, int column) { return grid->model()->index(row, column).data().toString(); };
        QCOMPARE(text(0, 3), nbsp("1 500,50"));
        QCOMPARE(text(0, 5), nbsp("12 000,25"));
        QCOMPARE(text(1, 3), QStringLiteral("-"));
        QCOMPARE(text(1, 4), QStringLiteral("0"));
        QCOMPARE(text(1, 5), QString());
        QVERIFY(grid->isColumnHidden(6) && grid->isColumnHidden(8));

        // The second click only hides the window, so the number of requests stays at one. The
        // third shows the same window object again and asks anew, so the figures are as fresh as
        // the last opening.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QCOMPARE(callsOf(QStringLiteral("opGetDepositInfo")).size(), 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(window->isVisible());
        QCOMPARE(callsOf(QStringLiteral("opGetDepositInfo")).size(), 2);
        // Closing the window directly, not through the button, has to let the button up as well.
        // Otherwise the next click would release the button instead of opening the window.
        window->close();
        QVERIFY(!window->isVisible());
        QVERIFY(!button->isChecked());
    }

    // A click while the main window checks the button only decides whether the button is offered:
    // shown when the list has rows, hidden when it has none; the window stays hidden.
    void depositClickDuringTheCheck_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::newRow("figures") << true;
        QTest::newRow("no figures") << false;
    }

    void depositClickDuringTheCheck()
    {
        QFETCH(bool, rows);
        m_program->connect();
        chooseSession(form(), 1235);
        // An empty list, once, in place of the usual two rows. It is an answer without figures and
        // not a failure, so no message box is expected.
        if (!rows)
            exchange().scenario().prependReply(QStringLiteral("IAppServerSOAP"),
                QStringLiteral("opGetDepositInfo"),
                QJsonObject { { "return", QJsonArray {} }, { "once", true } });
        auto* button = named<QAbstractButton>(view(), "depositBtn");
        // Puts the deposit into the state of a running check. The button is then let up, so that
        // the click below presses it and does not release it.
        view().deposit().startCheck();
        view().deposit().releaseButton();
        QTest::mouseClick(button, Qt::LeftButton);
        // By now the window object exists, created while the click was handled, but it must not
        // have been shown.
        QVERIFY(!view().findChild<TdepositForm*>()->isVisible());
        QVERIFY(!button->isChecked());
        QCOMPARE(button->isVisibleTo(&view()), rows);
        // The click uses up the check: a later click would be an ordinary one that opens the
        // window.
        QVERIFY(!view().deposit().firstCheckRunning());
    }

    // The direction code follows the chosen session's type: "1" for type 4, "2" otherwise.
    void depositDirection_data()
    {
        // One session of each kind: 1235 has type 4 and gives "1", 1234 has type 1 and gives "2".
        QTest::addColumn<int>("session");
        QTest::addColumn<QString>("naprav");
        QTest::newRow("type 4") << 1235 << "1";
        QTest::newRow("type 1") << 1234 << "2";
    }

    void depositDirection()
    {
        QFETCH(int, session);
        QFETCH(QString, naprav);
        m_program->connect();
        chooseSession(form(), session);
        exchange().calls().clear();
        auto* button = named<QAbstractButton>(view(), "depositBtn");
        // Shown by hand so that the click reaches it in both sessions, whether or not the session
        // offers a deposit. Only the request's parameters matter here.
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
        const QList<RecordedCall> requests = callsOf(QStringLiteral("opGetDepositInfo"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(sentParam(requests.first(), "vsIdNaprav").toString(), naprav);
        QCOMPARE(sentParam(requests.first(), "viIdSession").toInt(), session);
        // The trader and the firm are those of the broker signed in; they do not depend on the
        // session.
        QCOMPARE(sentParam(requests.first(), "viIdTrader").toInt(), 77);
        QCOMPARE(sentParam(requests.first(), "viIdFirm").toInt(), 2);
    }

    // A failure while loading the figures leaves the window hidden and the button up, and the user
    // who pressed it is told why.
    void depositFailureIsShown()
    {
        m_program->connect();
        chooseSession(form(), 1235);
        // Set after the session is chosen and valid for one call, so the failure hits the request
        // made by the click.
        exchange().scenario().prependReply(QStringLiteral("IAppServerSOAP"),
            QStringLiteral("opGetDepositInfo"),
            QJsonObject {
                { "fault", QJsonObject { { "kind", "http" }, { "status", 500 } } }, { "once", true } });
        testsupport::MessageBoxScript script;
        script.answer(MsgResult::Ok);
        auto* button = named<QAbstractButton>(view(), "depositBtn");
        QTest::mouseClick(button, Qt::LeftButton);
        // Exactly one box, with the error icon. The user must not be told twice about the same
        // failure.
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().icon, platform::MsgIcon::Error);
        // The button has to be up again, so that the next click is another attempt to open the
        // window.
        QVERIFY(!button->isChecked());
        QVERIFY(!view().findChild<TdepositForm*>()->isVisible());
    }

    // The field decides how an empty amount looks: "-" for min_deposit and requiredDeposit,
    // nothing for free_deposit and lock_deposit. The precision is the number of decimal places.
    // Zero is an amount and not an empty value, so it gives "0,00" with two places and "0" with
    // none. Surplus digits are cut off: 1234.99 without places gives "1 234", not "1 235".
    void depositAmounts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("precision");
        QTest::addColumn<QString>("text");
        QTest::newRow("minimum empty") << "min_deposit" << QVariant() << QVariant(2) << "-";
        QTest::newRow("calculated empty") << "requiredDeposit" << QVariant() << QVariant(0) << "-";
        QTest::newRow("free empty") << "free_deposit" << QVariant() << QVariant(2) << "";
        QTest::newRow("blocked empty") << "lock_deposit" << QVariant() << QVariant(2) << "";
        QTest::newRow("minimum zero, two places") << "min_deposit" << QVariant(0.0) << QVariant(2) << "0,00";
        QTest::newRow("free zero, no places") << "free_deposit" << QVariant(0.0) << QVariant(0) << "0";
        QTest::newRow("cut, not rounded") << "requiredDeposit" << QVariant(1234.99) << QVariant(0) << "1 234";
        QTest::newRow("grouped") << "free_deposit" << QVariant(1234567.5) << QVariant(2) << "1 234 567,50";
    }

    void depositAmounts()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QVariant, precision);
        QFETCH(QString, text);
        // The expected texts are written with ordinary blanks to stay readable and get their
        // no-break spaces only here.
        QCOMPARE(TdepositForm::amountText(field, value, precision), nbsp(text));
    }

    // The two last columns list the grid rows whose finance source (column 5) or contract kind
    // (column 7) has to be red; the test expects the normal colour in the others. The volume is
    // the footer's total over all rows.
    void consignees_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<int>("lot");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("contractShown");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QList<int>>("redFinance");
        QTest::addColumn<QList<int>>("redContract");

        QTest::newRow("own lot: unconfirmed in red, Null is not 0")
            << "Мои заявки"
            << "покупка" << 910137 << 4 << true << "2 230,8734" << QList<int> { 1 } << QList<int> { 3 };
        QTest::newRow("all bids: the normal colour, no contract kind")
            << "Все заявки"
            << "покупка" << 910139 << 1 << false << "75" << QList<int> {} << QList<int> {};
    }

    // The consignees command on the current-bids view shows the focused lot's consignees read-only.
    void consignees()
    {
        QFETCH(QString, kind);
        QFETCH(QString, direction);
        QFETCH(int, lot);
        QFETCH(int, rows);
        QFETCH(bool, contractShown);
        QFETCH(QString, volume);
        QFETCH(QList<int>, redFinance);
        QFETCH(QList<int>, redContract);
        showBids(1235, direction, kind);
        focusGood(lot);
        QVERIFY(named<QAction>(form(), "btnFirmsCargoTB")->isVisible());

        // The checks below run inside the dialog. Without this flag the test would pass unnoticed
        // if the dialog never opened.
        bool seen = false;
        // The driver has to exist before the command is triggered: the dialog is modal, so its
        // checks run while trigger() has not yet returned.
        auto driver = testsupport::ModalDialogDriver::of<TCargoInf>(
            QStringLiteral("CargoInf"), [&](TCargoInf* dialog) {
                seen = true;
                auto* grid = named<QTableView>(*dialog, "GridCargoInfoDBTableView1");
                QCOMPARE(grid->model()->rowCount(), rows);
                // Column 7, the contract kind, is offered for the user's own bids only. The three
                // columns below stay hidden for both kinds of view.
                QCOMPARE(!grid->isColumnHidden(7), contractShown);
                QVERIFY(grid->isColumnHidden(1) && grid->isColumnHidden(8) && grid->isColumnHidden(9));
                for (int r = 0; r < rows; ++r) {
                    // A cell without a colour of its own returns no brush, and a default brush is
                    // black, so it counts as not red.
                    const bool financeRed
                        = grid->model()->index(r, 5).data(Qt::ForegroundRole).value<QBrush>().color()
                        == Qt::red;
                    const bool contractRed
                        = grid->model()->index(r, 7).data(Qt::ForegroundRole).value<QBrush>().color()
                        == Qt::red;
                    QCOMPARE(financeRed, redFinance.contains(r));
                    QCOMPARE(contractRed, redContract.contains(r));
                }
                QCOMPARE(named<QLabel>(*dialog, "footerVolume")->text(), nbsp(volume));
                QCOMPARE(named<QLabel>(*dialog, "footerCount")->text(), QString::number(rows));
                QVERIFY(!named<QLabel>(*dialog, "noDataLabel")->isVisibleTo(dialog));
                // Ends the modal dialog; only then does trigger() return and the test go on.
                dialog->accept();
            });
        named<QAction>(form(), "btnFirmsCargoTB")->trigger();
        QVERIFY(seen);
        const QList<RecordedCall> requests = callsOf(QStringLiteral("opGetFirmsCargoData"));
        // One request serves the whole list, however many consignees the lot has.
        QCOMPARE(requests.size(), 1);
    }

    // The filters of the consignee list: a custom condition on the volume, then what is typed above
    // the names.
    void consigneesFiltered()
    {
        showBids(1235, QStringLiteral("покупка"), QStringLiteral("Мои заявки"));
        focusGood(910137);
        // Tells afterwards whether the dialog opened at all, as the checks on the filters run only
        // inside it.
        bool seen = false;
        auto driver = testsupport::ModalDialogDriver::of<
            TCargoInf>(QStringLiteral("CargoInf"), [&](TCargoInf* dialog) {
            seen = true;
            auto* grid = named<QTableView>(*dialog, "GridCargoInfoDBTableView1");
            // The filter number is the column number, 2 being the volume. The limit is typed with
            // a blank between the thousands and is still read as 1000, as the words of the filter
            // line confirm.
            filterdriving::customFilter(
                named<QComboBox>(*dialog, "cargoFilter_2"), { "больше или равно", "1 000" });
            // Two of the lot's four consignees remain, and the name filter then leaves one of
            // these two. The filters add up; the second does not replace the first.
            QCOMPARE(grid->model()->rowCount(), 2);
            // The name filter works while the text goes in, without a closing key, and ignores
            // case: "витеб" finds a name written with a capital.
            named<QComboBox>(*dialog, "cargoFilter_0")->lineEdit()->insert(QStringLiteral("витеб"));
            QCOMPARE(grid->model()->rowCount(), 1);
            QCOMPARE(
                grid->model()->index(0, 0).data().toString(), QStringLiteral("ОАО «Витебский комбинат»"));
            QCOMPARE(named<QLabel>(*dialog, "cargoFilterLineWords")->text(),
                QStringLiteral(
                    "Объем поставки больше или равно 1000 и Наименование грузополучателя содержит 'витеб'"));
            dialog->accept();
        });
        named<QAction>(form(), "btnFirmsCargoTB")->trigger();
        QVERIFY(seen);
    }

    // A negative volume keeps its sign at its digits, in the rows and in the total.
    void consigneesWithNegativeVolumes()
    {
        showBids(1235, QStringLiteral("покупка"), QStringLiteral("Все заявки"));
        // The book is changed after the bids are listed. That is early enough, because the
        // consignees are asked for only when the command runs.
        changeBook([](fakeexchange::BidBook& book) {
            // The lot is copied and taken out before its changed version is added, so the book
            // does not hold it twice. The second consignee is copied from the first before the
            // first gets its new volume, and receives another firm id to be a separate row.
            fakeexchange::HeldLot held = *book.lot(910139);
            book.removeLot(910139);
            QVariantMap second = held.consignees.first();
            held.consignees.first().insert(QStringLiteral("CARGO_VALUE"), -123);
            second.insert(QStringLiteral("ID_FIRM"), 699);
            second.insert(QStringLiteral("CARGO_VALUE"), -1234567.5);
            held.consignees.append(second);
            book.addLot(false, 1235, held);
        });
        focusGood(910139);

        // The texts are collected inside the dialog and compared after it has closed.
        QStringList volumes;
        QString total;
        auto driver = testsupport::ModalDialogDriver::of<TCargoInf>(
            QStringLiteral("CargoInf"), [&](TCargoInf* dialog) {
                auto* grid = named<QTableView>(*dialog, "GridCargoInfoDBTableView1");
                for (int r = 0; r < grid->model()->rowCount(); ++r)
                    volumes << grid->model()->index(r, 2).data().toString();
                total = named<QLabel>(*dialog, "footerVolume")->text();
                dialog->accept();
            });
        named<QAction>(form(), "btnFirmsCargoTB")->trigger();

        // The sign stands directly before the first digit, also where the digits are grouped. The
        // total is -123 - 1234567.5 = -1234690.5, shown with the same grouping and without a
        // padded second decimal.
        QCOMPARE(volumes, QStringList({ nbsp("-123"), nbsp("-1 234 567,5") }));
        QCOMPARE(total, nbsp("-1 234 690,5"));
    }

    // From the archive page the archive's own-bids flag decides: an own lot of an archived session
    // shows its unconfirmed finance source in red, whatever the current-bids page lists.
    void consigneesOfAnArchivedLot()
    {
        QTreeView* tree = showOwnArchivedSales();
        const QModelIndex lot = static_cast<ViewBidsModel*>(tree->model())->indexOfGood(910164);
        QVERIFY(lot.isValid());
        tree->setCurrentIndex(lot);
        // Listing the archive has made calls of its own; only those of the consignees command are
        // to be counted.
        exchange().calls().clear();

        // Starts as false, so the test also fails when the dialog does not open.
        bool red = false;
        auto driver = testsupport::ModalDialogDriver::of<TCargoInf>(
            QStringLiteral("CargoInf"), [&](TCargoInf* dialog) {
                auto* grid = named<QTableView>(*dialog, "GridCargoInfoDBTableView1");
                red = grid->model()->index(0, 5).data(Qt::ForegroundRole).value<QBrush>().color() == Qt::red;
                QVERIFY(!grid->isColumnHidden(7));
                dialog->accept();
            });
        named<QAction>(form(), "btnFirmsCargoTB")->trigger();

        QVERIFY(red);
        const QList<RecordedCall> requests = callsOf(QStringLiteral("opGetFirmsCargoData"));
        QCOMPARE(requests.size(), 1);
        // "YES" tells the exchange to look for the lot in the archive.
        QCOMPARE(sentParam(requests.first(), "sFromOff").toString(), QStringLiteral("YES"));
        QCOMPARE(sentParam(requests.first(), "p_id_Good").toInt(), 910164);
    }

    // An empty list says so in the grid.
    void consigneeListWithoutRowsSaysSo()
    {
        // The window is built on its own here, without the main window or a request. A data set
        // just constructed has no rows, which is the case to be shown.
        TCargoInf window;
        window.setConsignees(dataset::ClientDataSet(), true);
        auto* noData = named<QLabel>(window, "noDataLabel");
        QVERIFY(noData->isVisibleTo(&window));
        QCOMPARE(noData->text(), QStringLiteral("<Нет данных>"));
    }

    // With no consignees to show, the command answers with a message in place of the dialog. That
    // is why this test has a box script and no dialog driver.
    void consigneesOfALotWithoutThem()
    {
        showBids(1235, QStringLiteral("покупка"), QStringLiteral("Мои заявки"));
        focusGood(910143);
        testsupport::MessageBoxScript script;
        script.answer(MsgResult::Ok);
        named<QAction>(form(), "btnFirmsCargoTB")->trigger();
        QCOMPARE(script.texts(), QStringList { QStringLiteral("Отсутствуют грузополучатели!") });
    }

    void search_data()
    {
        // goods and sessions run in parallel: the first number is how many sessions are listed
        // under the first goods found, and so on. Both stay empty when nothing is found or the
        // search is refused.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("goods");
        QTest::addColumn<QList<int>>("sessions");

        QTest::newRow("two characters")
            << "Ро"
            << QStringList { QStringLiteral(
                   "В поле \"Наименование товара недопустим ввод менее 3 символов!\",") }
            << QStringList {} << QList<int> {};
        // Three characters are the shortest text accepted. The capitals show that case does not
        // matter, and the result that part of the name is enough.
        QTest::newRow("three characters, any case")
            << "РОЖ" << QStringList {} << QStringList { "Рожь" } << QList<int> { 4 };
        QTest::newRow("no goods") << "Просо" << QStringList {} << QStringList {} << QList<int> {};
        QTest::newRow("goods of a closed session")
            << "люпин" << QStringList {} << QStringList { "Люпин кормовой" } << QList<int> { 1 };
        // Goods can be found without being offered in any session: they are listed, with 0
        // sessions under them.
        QTest::newRow("goods of the archive only, without sessions")
            << "Лён" << QStringList {} << QStringList { "Лён масличный" } << QList<int> { 0 };
    }

    // "Искать в сессиях" shows the search; the goods found and the sessions under each.
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, goods);
        QFETCH(QList<int>, sessions);
        m_program->connect();
        chooseSession(form(), 1234);
        // Adds the lot that the last data row looks for, filed in the archive. It is added for
        // every row; the other texts do not match its name.
        changeBook([](fakeexchange::BidBook& book) {
            fakeexchange::HeldLot held;
            held.row = { { "id_good", 918888 }, { "add_good", -1 }, { "NAME_GOOD", "Лён масличный" } };
            held.direction = QStringLiteral("продажа");
            book.addLot(true, 1180, held);
        });
        exchange().calls().clear();
        TseekOverSess_Form& search = m_program->windows().seekOverSessForm();
        showCurrentBidsPage();
        QVERIFY(named<QAction>(form(), "seek_in_session_TB")->isEnabled());
        named<QAction>(form(), "seek_in_session_TB")->trigger();
        QVERIFY(search.isVisible());

        testsupport::MessageBoxScript script;
        // For an accepted text the list is empty and no answers are prepared, so a box that
        // appears all the same shows up in the comparison below.
        script.answer(MsgResult::Ok, int(boxes.size()));
        named<QLineEdit>(search, "seekEdit")->setText(text);
        QTest::keyClick(named<QLineEdit>(search, "seekEdit"), Qt::Key_Return);

        QCOMPARE(script.texts(), boxes);
        // A text that is too short must not reach the exchange at all. Otherwise the goods and the
        // sessions are asked for once each, not once per goods found.
        QCOMPARE(callsOf(QStringLiteral("name_good_OP")).size(), boxes.isEmpty() ? 1 : 0);
        QCOMPARE(callsOf(QStringLiteral("get_sessions_OP")).size(), boxes.isEmpty() ? 1 : 0);
        auto* grid = named<QTreeView>(search, "cxGrid1");
        QStringList found;
        QList<int> offered;
        // Column 1 holds the goods' name. The session count comes from the form and not from the
        // model's rows, because the model has a caption row above the sessions as well.
        for (int r = 0; r < search.goodsCount(); ++r) {
            found.append(grid->model()->index(r, 1).data().toString());
            offered.append(search.sessionCount(r));
        }
        QCOMPARE(found, goods);
        QCOMPARE(offered, sessions);
        named<QPushButton>(search, "exit_Btn")->click();
        // Leaving only hides the search form; the same object can be shown again.
        QVERIFY(!search.isVisible());
    }

    // The filter row over the found goods narrows the goods; each keeps its sessions under it.
    void searchNarrowedByTheFilterRow()
    {
        m_program->connect();
        chooseSession(form(), 1234);
        TseekOverSess_Form& search = m_program->windows().seekOverSessForm();
        showCurrentBidsPage();
        named<QAction>(form(), "seek_in_session_TB")->trigger();
        named<QLineEdit>(search, "seekEdit")->setText(QStringLiteral("ная"));
        QTest::keyClick(named<QLineEdit>(search, "seekEdit"), Qt::Key_Return);
        auto* grid = named<QTreeView>(search, "cxGrid1");
        // Two goods contain "ная". The filter row is to narrow them to one without a new search.
        QCOMPARE(grid->model()->rowCount(), 2);
        // Stays at -1 if the goods are not found, so the check below rejects both missing goods
        // and goods without sessions. The number is kept to compare with after filtering.
        int sessions = -1;
        for (int row = 0; row < search.goodsCount(); ++row) {
            if (grid->model()->index(row, 1).data().toString() == QStringLiteral("Сахарная свекла"))
                sessions = search.sessionCount(row);
        }
        QVERIFY(sessions > 0);

        QLineEdit* name = named<QComboBox>(search, "goodsFilter_1")->lineEdit();
        name->insert(QStringLiteral("САХ"));
        QCOMPARE(grid->model()->rowCount(), 1);
        // Children hang on column 0 of their parent, while the name is in column 1, hence the step
        // to the sibling when the rows are counted.
        const QModelIndex goods = grid->model()->index(0, 1);
        QCOMPARE(goods.data().toString(), QStringLiteral("Сахарная свекла"));
        // The sessions' caption row stays above them.
        QCOMPARE(grid->model()->rowCount(goods.siblingAtColumn(0)), sessions + 1);
        QCOMPARE(named<QLabel>(search, "goodsFilterLineWords")->text(),
            QStringLiteral("Наименование товара содержит 'САХ'"));
        named<QPushButton>(search, "exit_Btn")->click();
    }

    // Each level of the search grid has its header: the goods level light green in Tahoma of height
    // 12, the sessions level above its rows sky blue in bold Tahoma of height 13. A double click on
    // the sessions level's captions chooses nothing.
    void searchLevelsHaveTheirHeaders()
    {
        m_program->connect();
        chooseSession(form(), 1235);
        TseekOverSess_Form& search = m_program->windows().seekOverSessForm();
        showCurrentBidsPage();
        named<QAction>(form(), "seek_in_session_TB")->trigger();
        named<QLineEdit>(search, "seekEdit")->setText(QStringLiteral("Рожь"));
        named<QPushButton>(search, "seekBtn")->click();
        auto* grid = named<QTreeView>(search, "cxGrid1");
        QCOMPARE(grid->header()->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(grid->header()->font().pixelSize(), 12);
        // The colour is looked for as QColor writes it, "#c0dcc0" in small letters. The style
        // sheet has to use the same spelling for this to match.
        QVERIFY(grid->header()->styleSheet().contains(QColor(0xC0, 0xDC, 0xC0).name()));

        const QModelIndex goods = grid->model()->index(0, 0);
        QVERIFY(search.sessionCount(0) > 0);
        QCOMPARE(grid->model()->rowCount(goods), search.sessionCount(0) + 1);
        // The first row under the goods is the caption row: real data in the model, coloured and
        // set in bold to look like a header. It explains the extra 1 in the row count above.
        const QModelIndex captions = grid->model()->index(0, 2, goods);
        QCOMPARE(captions.data().toString(), QStringLiteral("Наименование сессии"));
        QCOMPARE(captions.siblingAtColumn(3).data().toString(), QStringLiteral("Номер сессии"));
        QCOMPARE(captions.siblingAtColumn(4).data().toString(), QStringLiteral("Дата сессии"));
        QCOMPARE(captions.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xA6, 0xCA, 0xF0));
        const QFont font = captions.data(Qt::FontRole).value<QFont>();
        QCOMPARE(font.family(), QStringLiteral("Tahoma"));
        QCOMPARE(font.pixelSize(), 13);
        QVERIFY(font.bold());
        // The captions must not be selectable, since they stand among sessions that can be chosen.
        QVERIFY(!captions.flags().testFlag(Qt::ItemIsSelectable));

        // The rows under the goods have a place on screen only when expanded, and the window has
        // to be exposed before mouse positions mean anything.
        grid->expandAll();
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        grid->scrollTo(captions);
        doubleClick(grid, captions);
        // The session chosen at the start is still the current one, so the double click on the
        // captions was ignored.
        QCOMPARE(form().session().id_session, 1235);
        search.hide();
    }

    // A double click on a session of the goods: the main window switches to it and lists the goods'
    // bids of that direction; a session no longer offered is refused with a message, the session
    // shown stays. A double click on a goods row does nothing.
    void searchChoosesSession_data()
    {
        // An empty direction marks the rows where the choice is refused; there chosenAfter stays
        // at 1235, the session the test starts with. The other rows name the session and the
        // direction that the main window has to switch to.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("session");
        QTest::addColumn<bool>("closeBetween");
        QTest::addColumn<int>("chosenAfter");
        QTest::addColumn<QString>("direction");

        QTest::newRow("selling in another session") << "Рожь" << 1236 << false << 1236 << "продажа";
        QTest::newRow("buying") << "Рожь" << 1234 << false << 1234 << "покупка";
        QTest::newRow("session closed before the search") << "Люпин" << 1180 << false << 1235 << "";
        QTest::newRow("session closed between search and choice") << "Рожь" << 1236 << true << 1235 << "";
    }

    void searchChoosesSession()
    {
        QFETCH(QString, text);
        QFETCH(int, session);
        QFETCH(bool, closeBetween);
        QFETCH(int, chosenAfter);
        QFETCH(QString, direction);
        m_program->connect();
        chooseSession(form(), 1235);
        TseekOverSess_Form& search = m_program->windows().seekOverSessForm();
        showCurrentBidsPage();
        named<QAction>(form(), "seek_in_session_TB")->trigger();
        named<QLineEdit>(search, "seekEdit")->setText(text);
        named<QPushButton>(search, "seekBtn")->click();
        auto* grid = named<QTreeView>(search, "cxGrid1");
        grid->expandAll();
        const QModelIndex goods = grid->model()->index(0, 0);
        QModelIndex row;
        // The caption row is looked at too, but its column 3 is a text that converts to 0 and so
        // matches no session number.
        for (int r = 0; r < grid->model()->rowCount(goods); ++r) {
            const QModelIndex candidate = grid->model()->index(r, 3, goods);
            // The same session can be listed once for selling and once for buying, so the number
            // alone is not enough. The value 2 under Qt::UserRole + 2 in column 0 goes with
            // selling. For the refused rows the direction is empty and the number alone decides.
            const bool selling = direction != QStringLiteral("покупка");
            if (candidate.data().toInt() == session
                && (direction.isEmpty()
                    || (candidate.siblingAtColumn(0).data(Qt::UserRole + 2).toInt() == 2) == selling))
                row = candidate;
        }
        QVERIFY(row.isValid());
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        grid->scrollTo(row);
        // Done after the search, so the session is still offered in the results. From now on the
        // list of current sessions holds only 1234 and 1235, and choosing 1236 finds nothing. The
        // reply is not limited to one call, so it also holds if the list is read several times.
        if (closeBetween) {
            exchange().scenario().prependReply(QStringLiteral("IAppServerSOAP"),
                QStringLiteral("sessions_OP"),
                QJsonObject { { "when", QJsonObject { { "vFromOff", "" } } },
                    { "return",
                        QJsonArray { QJsonObject { { "id_session", 1234 }, { "name_session", "Зерно" } },
                            QJsonObject { { "id_session", 1235 }, { "name_session", "Покупка" },
                                { "id_session_type", 4 }, { "id_session_stage", 32 } } } } });
        }

        // A goods row does not react.
        doubleClick(grid, goods);
        QCOMPARE(form().session().id_session, 1235);

        testsupport::MessageBoxScript script;
        // Only a refusal shows a box, so only then is an answer prepared.
        if (direction.isEmpty())
            script.answer(MsgResult::Ok);
        doubleClick(grid, row);

        QCOMPARE(form().session().id_session, chosenAfter);
        // The search stays open after a choice as well as after a refusal, so the user can pick
        // another session.
        QVERIFY(search.isVisible());
        if (direction.isEmpty()) {
            QCOMPARE(script.texts(),
                QStringList { QStringLiteral("Сессия %1 не найдена в списке текущих сессий").arg(session) });
            // After a refusal no bids are listed for the choice, so there is nothing more to
            // check.
            return;
        }
        QCOMPARE(named<QComboBox>(view(), "cbxNaprav")->currentText(), direction);
        // The search looks at everybody's bids, so the view is switched to all bids whatever kind
        // was chosen before.
        QCOMPARE(named<QComboBox>(view(), "cbxView")->currentText(), QStringLiteral("Все заявки"));
        QVERIFY(bidsModel()->rowCount() > 0);
        // The rows of this kind search for the full name of the goods, which is why the listed
        // names can be compared with the search text itself.
        for (int r = 0; r < bidsModel()->rowCount(); ++r)
            QCOMPARE(bidsModel()->value(bidsModel()->index(r, 0), "NAME_GOOD").toString(), text);
    }

    // The edit command on the current-bids view: the lot's goods group comes on show with its form,
    // on the edit page, and the stored lot is loaded into it as a new local lot.
    void editCommandLoadsTheFocusedLot()
    {
        showBids(1235, QStringLiteral("покупка"), QStringLiteral("Мои заявки"));
        focusGood(910137);
        // The lot's client is not among the broker's clients the fake lists: the lot is loaded all the
        // same, the header does not take the client over.
        testsupport::MessageBoxScript script;
        script.answer(MsgResult::Ok);
        named<QAction>(form(), "tool_edit_TB")->trigger();
        QCOMPARE(script.texts(), QStringList { QStringLiteral("Заявка не моего клиента!") });
        // The client remains unset: the refusal concerns the header only and does not stop the
        // loading.
        QCOMPARE(form().session().reg_number_client, QString());
        QCOMPARE(named<QTabWidget>(form(), "cxPageControl1")->currentIndex(), int(Tmain_Form::PageEdit));
        QCOMPARE(form().bidEntryForms().goodsGroupOnShow(), 25);
        QCOMPARE(named<QLabel>(form(), "my_bid_Panel")->text(), QStringLiteral("Мясо и мясопродукты"));
        const QList<RecordedCall> loads = providerCalls(QStringLiteral("odpGetDBEditLot"));
        // The lot is loaded once, as the user's own ("1") and without an archive source, which is
        // what distinguishes it from the archived lot in the next test.
        QCOMPARE(loads.size(), 1);
        QCOMPARE(sentParam(loads.first(), QStringLiteral("VSIDGOOD")).toString(), QStringLiteral("910137"));
        QCOMPARE(sentParam(loads.first(), QStringLiteral("VSISMYLOT")).toString(), QStringLiteral("1"));
        QCOMPARE(sentParam(loads.first(), QStringLiteral("VSFROMOFF")).toString(), QString());
        TUniForm* entry = form().bidEntryForms().getUniFormObj();
        QVERIFY(entry);
        // Exactly one local lot results, and its name shows that the stored fields arrived in the
        // form.
        QCOMPARE(entry->model()->lotCount(), 1);
        QCOMPARE(entry->cell(entry->model()->index(0, 0), u"NAME_GOOD").text(),
            QStringLiteral("Ячмень пивоваренный"));
    }

    // From the archive the lot is asked for with its archive source and as nobody's own.
    void editCommandLoadsAnArchivedLot()
    {
        QTreeView* tree = showOwnArchivedSales();
        tree->setCurrentIndex(static_cast<ViewBidsModel*>(tree->model())->indexOfGood(910164));
        exchange().calls().clear();
        // Uses the menu's edit command; the test after this one takes the same way with the
        // toolbar's.
        named<QAction>(form(), "editMenuItem")->trigger();
        QCOMPARE(named<QTabWidget>(form(), "cxPageControl1")->currentIndex(), int(Tmain_Form::PageEdit));
        QCOMPARE(form().bidEntryForms().goodsGroupOnShow(), 25);
        const QList<RecordedCall> loads = providerCalls(QStringLiteral("odpGetDBEditLot"));
        QCOMPARE(loads.size(), 1);
        QCOMPARE(sentParam(loads.first(), QStringLiteral("VSIDGOOD")).toString(), QStringLiteral("910164"));
        // The lot is listed among the user's own archived bids, and the request still says "0".
        // The source "OFF" names the archive.
        QCOMPARE(sentParam(loads.first(), QStringLiteral("VSISMYLOT")).toString(), QStringLiteral("0"));
        QCOMPARE(sentParam(loads.first(), QStringLiteral("VSFROMOFF")).toString(), QStringLiteral("OFF"));
        QCOMPARE(form().bidEntryForms().getUniFormObj()->model()->lotCount(), 1);
    }

    // Every load of an archived lot's editing names the lot and its archive source: the lot's fields,
    // its payment terms and the consignees the main window copies for the user's own archived bids.
    void editingAnArchivedLotAsksForItFromTheArchive()
    {
        QTreeView* tree = showOwnArchivedSales();
        tree->setCurrentIndex(static_cast<ViewBidsModel*>(tree->model())->indexOfGood(910164));
        exchange().calls().clear();
        named<QAction>(form(), "tool_edit_TB")->trigger();
        QCOMPARE(form().bidEntryForms().getUniFormObj()->model()->lotCount(), 1);

        const QList<RecordedCall> loads = providerCalls(QStringLiteral("odpGetDBEditLot"));
        QCOMPARE(loads.size(), 1);
        QCOMPARE(sentParam(loads.first(), QStringLiteral("VSIDGOOD")).toString(), QStringLiteral("910164"));
        // No sub-lot is asked for separately: the field stays empty and the lot's id alone selects
        // what is loaded.
        QCOMPARE(sentParam(loads.first(), QStringLiteral("VSADDGOOD")).toString(), QString());
        QCOMPARE(sentParam(loads.first(), QStringLiteral("VSISMYLOT")).toString(), QStringLiteral("0"));
        QCOMPARE(sentParam(loads.first(), QStringLiteral("VSFROMOFF")).toString(), QStringLiteral("OFF"));
        const QList<RecordedCall> terms = providerCalls(QStringLiteral("get_usl_opl_db_OP"));
        QCOMPARE(terms.size(), 1);
        QCOMPARE(sentParam(terms.first(), QStringLiteral("viIdGood")).toInt(), 910164);
        // The archive is named differently in each of the three requests: "OFF" for the lot's
        // fields, 1 for the payment terms and "YES" for the consignees. A change to one of them
        // does not carry over to the others.
        QCOMPARE(sentParam(terms.first(), QStringLiteral("vFromOFF")).toInt(), 1);
        const QList<RecordedCall> consignees = callsOf(QStringLiteral("opGetFirmsCargoData"));
        // One copy only, because the current bids were not listed as the user's own in this test.
        QCOMPARE(consignees.size(), 1);
        QCOMPARE(sentParam(consignees.first(), "p_id_Good").toInt(), 910164);
        QCOMPARE(sentParam(consignees.first(), "sFromOff").toString(), QStringLiteral("YES"));
    }

    // The main window copies a stored lot's consignees to the new local lot once for a view of the
    // user's own current bids, once for the user's own archived bids, and for an archived lot once
    // more when the current bids were last listed as the user's own; never for other views.
    void editCopiesTheConsigneesOfOwnBids_data()
    {
        QTest::addColumn<QString>("currentKind"); // empty: the current bids never listed
        QTest::addColumn<QString>("archiveKind"); // empty: the lot is edited from the current bids
        QTest::addColumn<int>("copies");
        QTest::newRow("own current bids") << "Мои заявки" << QString() << 1;
        QTest::newRow("all current bids") << "Все заявки" << QString() << 0;
        // The kind has to be exactly the user's own bids. The rejected ones belong to the user
        // too, but their consignees are not copied.
        QTest::newRow("own bids the department rejected")
            << "Мои заявки, отклоненные отделом" << QString() << 0;
        QTest::newRow("own archived bids") << QString() << "Мои заявки" << 1;
        // Both conditions hold at the same time, so the consignees are asked for twice for the
        // same lot. In the next row only the one from the current-bids page holds, which gives a
        // single copy.
        QTest::newRow("own archived bids after own current bids") << "Мои заявки"
                                                                  << "Мои заявки" << 2;
        QTest::newRow("all archived bids after own current bids") << "Мои заявки"
                                                                  << "Все заявки" << 1;
        QTest::newRow("all archived bids") << QString() << "Все заявки" << 0;
    }

    void editCopiesTheConsigneesOfOwnBids()
    {
        QFETCH(QString, currentKind);
        QFETCH(QString, archiveKind);
        QFETCH(int, copies);
        m_program->connect();
        // The current bids are listed first even when the lot is then edited from the archive,
        // since what they last showed counts towards the number of copies.
        if (!currentKind.isEmpty()) {
            chooseSession(form(), 1234);
            named<QComboBox>(view(), "cbxNaprav")->setCurrentText(QStringLiteral("продажа"));
            named<QComboBox>(view(), "cbxView")->setCurrentText(currentKind);
            named<QAction>(form(), "tool_seek_TB")->trigger();
        }
        int lot = 0;
        if (archiveKind.isEmpty()) {
            QVERIFY(bidsModel()->rowCount() > 0);
            // Any lot of the listed kind will do here, so the first one is taken. From the archive
            // it has to be 910164, which both archive kinds list.
            lot = lotIds().first();
            focusGood(lot);
        } else {
            chooseSession(form(), 1235);
            named<QTabWidget>(form(), "cxPageControl1")->setCurrentIndex(Tmain_Form::PageArchive);
            auto* archive = named<TUniView>(form(), "UniArchView");
            chooseRowInList(named<DropDownCombo>(*archive, "name_session_LookCombo"), 0);
            named<QComboBox>(*archive, "cbxNaprav")->setCurrentText(QStringLiteral("продажа"));
            named<QComboBox>(*archive, "cbxView")->setCurrentText(archiveKind);
            named<QAction>(form(), "tool_seek_TB")->trigger();
            lot = 910164;
            auto* tree = named<QTreeView>(*archive, "cxDBTreeList1");
            const QModelIndex row = static_cast<ViewBidsModel*>(tree->model())->indexOfGood(lot);
            QVERIFY(row.isValid());
            tree->setCurrentIndex(row);
        }
        // Everything up to here was preparation; from now on only the edit command's requests are
        // counted.
        exchange().calls().clear();
        named<QAction>(form(), "tool_edit_TB")->trigger();
        // The lot has to be loaded in every case, also where no consignees are copied.
        QCOMPARE(form().bidEntryForms().getUniFormObj()->model()->lotCount(), 1);

        const QList<RecordedCall> requests = callsOf(QStringLiteral("opGetFirmsCargoData"));
        QCOMPARE(requests.size(), copies);
        // Each copy has to name the edited lot and its source, including the second one that the
        // current-bids page causes: for an archived lot that too is asked with "YES". With no
        // copies expected the loop has nothing to do.
        for (const RecordedCall& request : requests) {
            QCOMPARE(sentParam(request, "p_id_Good").toInt(), lot);
            QCOMPARE(sentParam(request, "sFromOff").toString(),
                archiveKind.isEmpty() ? QString() : QStringLiteral("YES"));
        }
    }
};

// The test class with its Q_OBJECT is defined in a source file and not in a header, so the
// generated moc code has to be included after it.
HV_TEST_MAIN(TestViewCommands)
#include "tst_viewcommands.moc"

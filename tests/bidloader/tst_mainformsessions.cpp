// The main window's session choice and goods-group choice against the fake exchange: the session
// look-up, the session-wide values, the views made for each session, the deposit button, the jump
// of the search window, the goods-group list and the bid-entry form of each goods group, and the
// column rules of the form on show.
#include "MainFormExchange.h"
#include "support/NamedChild.h"
#include "support/ShownText.h"
#include "support/TestMain.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/EntryDictionaries.h"
#include "bidloader/entryform/LotSender.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/mainwindow/EditPageCommands.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/views/DepositButton.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "fakes/exchange/SentDataSetParams.h"
#include "platform/Settings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeView>

#include <memory>

using testsupport::named;

using fakeexchange::RecordedCall;

namespace {

// The form's rows replaced by `rows` rows of empty cells in columns of those template names.
QStandardItemModel* columnsModel(TUniForm* form, const QStringList& names, int rows = 0)
{
    auto* tree = named<QTreeView>(*form, "cxTreeList1");
    auto* model = new QStandardItemModel(rows, int(names.size()), tree);
    for (int i = 0; i < names.size(); ++i)
        model->setHeaderData(i, Qt::Horizontal, names.at(i), Qt::UserRole);
    // The view neither owns the new model nor deletes the old one; the new one is freed with the
    // tree, its parent.
    tree->setModel(model);
    return model;
}

// Gives 1 for a shown column, 0 for a hidden one and -1 when no header carries the name, so
// comparing with 0 also proves that the column is there.
int isColumnShown(TUniForm* form, const QString& name)
{
    const auto* tree = named<QTreeView>(*form, "cxTreeList1");
    const QAbstractItemModel* model = tree->model();
    for (int i = 0; i < model->columnCount(); ++i) {
        if (model->headerData(i, Qt::Horizontal, Qt::UserRole).toString() == name)
            return tree->isColumnHidden(i) ? 0 : 1;
    }
    return -1;
}

} // namespace

// Works the main window as a user would, through the session list, the page tabs and the
// goods-group list, and uses direct calls where a rule is tested on its own. The fixture is set up
// and torn down around each test. A session has to be chosen before the pages react; it brings new
// views, while bid-entry forms are kept per goods group and outlive a session change. Scenario
// replies are put in ahead of the action that asks for them, and results are read from widgets,
// the shared session values and the recorded calls.
class TestMainFormSessions : public QObject {
    Q_OBJECT

private:
    MainFormExchange m_exchange;

    SessionsForm& form() { return *m_exchange.form; }
    QList<RecordedCall> callsOf(const QString& name) const { return m_exchange.callsOf(name); }
    void chooseSession(int idSession) { m_exchange.chooseSession(idSession); }

    // Chooses a session of that type: 1 and 4 are offered by the exchange; for any other type the
    // exchange offers one more session, 1299, of that type.
    void chooseSessionOfType(const QVariant& type)
    {
        if (type == QVariant(1)) {
            chooseSession(1234);
        } else if (type == QVariant(4)) {
            chooseSession(1235);
        } else {
            // For a null type the reply carries a JSON null, so the session arrives without a type
            // rather than with type 0.
            m_exchange.fake->scenario().prependReply(QStringLiteral("IAppServerSOAP"),
                QStringLiteral("sessions_OP"),
                { { "return",
                    QJsonArray { QJsonObject { { "id_session", 1299 }, { "id_type_market", 0 },
                        { "id_session_stage", 10 }, { "time_begin", "24.12.2026 10:00" },
                        { "name_session_stage", "Открыт прием заявок" },
                        { "cur_date", "20261217T09:00:00000" }, { "IS_POSSIBILITY_ADDRESS_DEALS", 0 },
                        { "name_session", "Сессия без типа" },
                        { "id_session_type",
                            type.isNull() ? QJsonValue() : QJsonValue::fromVariant(type) } } } } });
            chooseSession(1299);
        }
        // toInt() gives 0 for a null type, so the null state is compared first; otherwise a
        // missing type could pass for type 0.
        QCOMPARE(form().session().vTypeSession.isNull(), type.isNull());
        QCOMPARE(form().session().vTypeSession.toInt(), type.toInt());
    }

    // The current-bids view of the chosen session, and the archive view.
    TUniView* currentBidsView() { return form().findChild<TUniView*>(QStringLiteral("UniView")); }
    // Both lookups go by object name at each call, because a session change replaces the views and
    // a stored pointer would point at a deleted one.
    TUniArchView* archiveView() { return form().findChild<TUniArchView*>(QStringLiteral("UniArchView")); }

    // The bid-entry forms the goods-group choice made, in the order it made them.
    QList<TUniForm*> bidEntryForms() { return form().bidEntryForms().allForms(); }

    // A real click goes nowhere while the page control is disabled, so a session has to be chosen
    // first; the last check would catch that.
    void clickPage(int page)
    {
        QTabBar* tabs = named<QTabWidget>(form(), "cxPageControl1")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QCOMPARE(named<QTabWidget>(form(), "cxPageControl1")->currentIndex(), page);
    }

private slots:
    void init() { m_exchange.setUp(); }
    void cleanup() { m_exchange.tearDown(); }

    void sessionChoiceTakesTheSessionValues_data()
    {
        QTest::addColumn<int>("session");
        QTest::addColumn<int>("market");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("stageText");
        QTest::addColumn<int>("addressDeals");
        QTest::addColumn<QVariant>("priceStep");
        QTest::addColumn<int>("sessionType");
        QTest::addColumn<bool>("depositOffered");
        // A null price step stands for a session without one, which is not the same as a step of
        // zero.
        QTest::newRow("grain, market 0") << 1234 << 0 << 10 << "21.12.2026 10:00"
                                         << "Открыт прием заявок" << 0 << QVariant(0.5) << 1 << false;
        QTest::newRow("address deals, type 4, deposit")
            << 1235 << 0 << 32 << "22.12.2026 11:00"
            << "Открыт прием адресных заявок" << 1 << QVariant() << 4 << true;
        QTest::newRow("market 1, type 12") << 1236 << 1 << 10 << "23.12.2026 10:30"
                                           << "Открыт прием заявок" << 0 << QVariant() << 12 << false;
    }

    void sessionChoiceTakesTheSessionValues()
    {
        QFETCH(int, session);
        QFETCH(int, market);
        QFETCH(int, stage);
        QFETCH(QString, date);
        QFETCH(QString, stageText);
        QFETCH(int, addressDeals);
        QFETCH(QVariant, priceStep);
        QFETCH(int, sessionType);
        QFETCH(bool, depositOffered);

        // Before the first choice no page can be used; the same control is enabled further down.
        QVERIFY(!named<QTabWidget>(form(), "cxPageControl1")->isEnabled());
        chooseSession(session);

        QCOMPARE(form().session().id_session, session);
        QCOMPARE(named<QLabel>(form(), "number_ses_Label")->text(), QString::number(session));
        QCOMPARE(form().session().id_type_market, market);
        QCOMPARE(form().session().id_session_stage, stage);
        QCOMPARE(named<QLabel>(form(), "time_session_Label")->text(), date);
        QCOMPARE(named<QLabel>(form(), "stage_session_Label")->text(), stageText);
        QCOMPARE(named<QLabel>(form(), "cur_date_Label")->text(), QStringLiteral("17.12.2026 09:00:00"));
        QCOMPARE(form().session().IS_POSSIBILITY_ADDRESS_DEALS, addressDeals);
        QCOMPARE(form().session().vPriceStepPercent.isNull(), priceStep.isNull());
        if (!priceStep.isNull())
            QCOMPARE(form().session().vPriceStepPercent.toDouble(), priceStep.toDouble());
        QCOMPARE(form().session().vTypeSession.toInt(), sessionType);
        for (QLabel* label :
            { named<QLabel>(form(), "number_ses_Label"), named<QLabel>(form(), "time_session_Label"),
                named<QLabel>(form(), "stage_session_Label"), named<QLabel>(form(), "cur_date_Label") })
            QVERIFY(label->isVisible());
        QVERIFY(named<QTabWidget>(form(), "cxPageControl1")->isEnabled());
        QVERIFY(named<QAction>(form(), "tool_seek_TB")->isEnabled());
        QVERIFY(named<QAction>(form(), "seekMenuItem")->isEnabled());
        // The edit command stays disabled although a session is chosen, and the session list keeps
        // its edit field read-only, so a session can be picked but not typed.
        QVERIFY(!named<QAction>(form(), "tool_edit_TB")->isEnabled());
        QVERIFY(named<DropDownCombo>(form(), "name_session_LookCombo")->isReadOnly());
        QVERIFY(!named<QAction>(form(), "set_start_price_TB")
                     ->isEnabled()); // the edit page is not the active one

        // The current sessions were asked for, and the deposit flag for this session and user.
        const QList<RecordedCall> sessions = callsOf(QStringLiteral("sessions_OP"));
        QVERIFY(!sessions.isEmpty());
        const QList<RecordedCall> deposit = callsOf(QStringLiteral("show_deposit_info_btn_OP"));
        QCOMPARE(deposit.size(), 1);

        // The views of the session, on their pages, and the deposit button as the exchange says.
        TUniView* view = currentBidsView();
        TUniArchView* archive = archiveView();
        QVERIFY(view);
        QVERIFY(archive);
        QCOMPARE(view->parentWidget(), named<QWidget>(form(), "First"));
        QCOMPARE(archive->parentWidget(), named<QWidget>(form(), "Second"));
        // Bid type 11 and market 1 hold for the three sessions alike, though two of them have
        // market 0: the view does not take the session's market.
        QCOMPARE(view->bidType(), 11);
        QCOMPARE(view->typeMarket(), 1);
        QCOMPARE(view->clientGrid(), 0);
        QCOMPARE(archive->bidType(), 11);
        const auto* depositButton = named<QAbstractButton>(*view, "depositBtn");
        QVERIFY(depositButton->isEnabled());
        QVERIFY(!depositButton->isChecked());
        // isVisibleTo() leaves aside the widgets above the view, so the answer is the button's own
        // state and not that of the page it lies on.
        QCOMPARE(depositButton->isVisibleTo(view), depositOffered);
        QVERIFY(!view->deposit().firstCheckRunning());
    }

    // The exchange's texts are shown as they stand: markup in them neither restyles nor lays out what
    // the broker reads, nor loads a local file.
    void sessionTextsWithMarkupAreShownAsText()
    {
        const QString stage = testsupport::withMarkup(QStringLiteral("Приём заявок закрыт"));
        const QString begins = testsupport::withMarkup(QStringLiteral("24.12.2026 10:00"));
        const QString name = testsupport::withMarkup(QStringLiteral("Зерно"));
        m_exchange.fake->scenario().prependReply(QStringLiteral("IAppServerSOAP"),
            QStringLiteral("sessions_OP"),
            { { "return",
                QJsonArray { QJsonObject { { "id_session", 1299 }, { "id_type_market", 0 },
                    { "id_session_stage", 10 }, { "time_begin", begins }, { "name_session_stage", stage },
                    { "cur_date", "20261217T09:00:00000" }, { "IS_POSSIBILITY_ADDRESS_DEALS", 0 },
                    { "name_session", name }, { "id_session_type", 1 } } } } });
        chooseSession(1299);
        // text() returns the string as it was set, tags included, whether or not it is rendered as
        // markup. It proves that the text arrived whole; the loop below checks how it is shown.
        QCOMPARE(named<QLabel>(form(), "stage_session_Label")->text(), stage);
        QCOMPARE(named<QLabel>(form(), "time_session_Label")->text(), begins);
        // The list takes in labels whose text has no markup in this test, because a later text
        // could carry some.
        for (const char* label : { "number_ses_Label", "time_session_Label", "stage_session_Label",
                 "cur_date_Label", "lblBidsCounter", "my_bid_Panel" })
            QVERIFY2(testsupport::showsPlainText(named<QLabel>(form(), label)), label);
        QCOMPARE(testsupport::shownToolTip(named<DropDownCombo>(form(), "name_session_LookCombo")->toolTip()),
            name);
    }

    void goodsGroupNameWithMarkupIsShownAsText()
    {
        const QString group = testsupport::withMarkup(QStringLiteral("Масличные культуры"));
        // The list is flat, a name followed by its code, so this offers one group with code 2.
        m_exchange.fake->scenario().prependReply(QStringLiteral("Idorv_Loader"),
            QStringLiteral("GetNsiData1"), { { "return", QJsonArray { group, "2" } } });
        chooseSession(1234);
        clickPage(Tmain_Form::PageEdit);
        // Chosen with the keyboard: the long name's item reaches beyond the list's width.
        auto* groups = named<DropDownCombo>(form(), "cbGoodsGroup");
        // The spy is connected before the popup opens so that no close is missed; the close need
        // not have happened when keyClick() returns, hence the waiting check.
        QSignalSpy closed(groups, &DropDownCombo::closeUp);
        groups->showPopup();
        QTRY_VERIFY(groups->view()->isVisible());
        groups->view()->setCurrentIndex(
            groups->model()->index(groups->findText(group), groups->modelColumn()));
        QTest::keyClick(groups->view(), Qt::Key_Return);
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(named<QLabel>(form(), "my_bid_Panel")->text(), group);
        QVERIFY(testsupport::showsPlainText(named<QLabel>(form(), "my_bid_Panel")));
    }

    void depositCheckSendsSessionTraderAndFirm()
    {
        chooseSession(1235);
        const QList<RecordedCall> deposit = callsOf(QStringLiteral("show_deposit_info_btn_OP"));
        QCOMPARE(deposit.size(), 1);
        // Trader 77 and firm 3 come from the default sign-in of setUp(), the session from the
        // choice just made.
        const QVariantMap values = fakeexchange::sentDataSetParams(deposit.first());
        QCOMPARE(values.value(QStringLiteral("viIdSession")).toInt(), 1235);
        QCOMPARE(values.value(QStringLiteral("viIdTrader")).toInt(), 77);
        QCOMPARE(values.value(QStringLiteral("viIdFirm")).toInt(), 3);
    }

    void addressDealSessionOnTheEditPageOffersTheStartPrice()
    {
        chooseSession(1234);
        clickPage(Tmain_Form::PageEdit);
        // The start price needs both the edit page in front and a session with address deals: 1234
        // and 1236 lack the second, 1235 has it. The page stays in front through the session
        // changes, so the session alone decides here.
        chooseSession(1235);
        QVERIFY(named<QAction>(form(), "set_start_price_TB")->isEnabled());
        chooseSession(1236);
        QVERIFY(!named<QAction>(form(), "set_start_price_TB")->isEnabled());
    }

    void closingTheListWithoutAChangeChangesNothing()
    {
        chooseSession(1234);
        // A QPointer turns null when its object is deleted, so equality with the freshly looked-up
        // view shows that the old one was kept.
        const QPointer<TUniView> view = currentBidsView();
        // Cleared so that the deposit request of the first choice is not counted against the
        // closing of the list.
        m_exchange.fake->calls().clear();
        chooseInList(named<DropDownCombo>(form(), "name_session_LookCombo"), QString());
        QCOMPARE(currentBidsView(), view.data());
        QCOMPARE(form().session().id_session, 1234);
        QVERIFY(callsOf(QStringLiteral("show_deposit_info_btn_OP")).isEmpty());
        // Choosing the same session again is no change either.
        chooseSession(1234);
        QCOMPARE(currentBidsView(), view.data());
    }

    void anotherSessionReplacesTheViewsAndKeepsTheBidEntryForms()
    {
        chooseSession(1234);
        clickPage(Tmain_Form::PageEdit);
        chooseInList(named<DropDownCombo>(form(), "cbGoodsGroup"), QStringLiteral("Масличные культуры"));
        QCOMPARE(named<QLabel>(form(), "my_bid_Panel")->text(), QStringLiteral("Масличные культуры"));
        // The two views and the form are followed by QPointer: after the session change the first
        // two must be null and the third must not.
        const QPointer<TUniView> oldView = currentBidsView();
        const QPointer<TUniArchView> oldArchive = archiveView();
        const QPointer<TUniForm> entry = form().bidEntryForms().getUniFormObj();
        // The load count is taken as a difference, so loads made by the first session choice do
        // not matter.
        const int reloadsBefore = m_exchange.program->windows().multySessionsForm().loadCount();

        chooseSession(1236);

        QVERIFY(!oldView);
        QVERIFY(!oldArchive);
        QVERIFY(currentBidsView());
        QCOMPARE(currentBidsView()->parentWidget(), named<QWidget>(form(), "First"));
        QVERIFY(archiveView());
        QVERIFY(entry);
        QCOMPARE(form().bidEntryForms().count(), 1);
        QCOMPARE(entry->idSession(), 1234); // a form keeps the session it was made in
        // The label is emptied although the form of that group remains and is still counted.
        QVERIFY(named<QLabel>(form(), "my_bid_Panel")->text().isEmpty());
        QCOMPARE(m_exchange.program->windows().multySessionsForm().loadCount(), reloadsBefore + 1);
    }

    void sessionChoiceOfABrokerLoadsItsClients()
    {
        m_exchange.signInAs(ExchangeProgram::broker());
        // At sign-in the command is still hidden; the clients that bring it up are asked for with
        // the session.
        QVERIFY(!named<QAction>(form(), "client_show_TB")->isVisible());
        chooseSession(1234);
        QVERIFY(named<QAction>(form(), "client_show_TB")->isEnabled());
        QVERIFY(named<QAction>(form(), "client_show")->isVisible());
        // The client cell offers them.
        named<QAction>(form(), "client_show_TB")->trigger();
        DropDownCombo* clients
            = m_exchange.openHeaderEditor(named<GridColumn>(form(), "ClientColumn"), "ClientComboBox");
        QVERIFY(clients);
        QCOMPARE(clients->count(), 5);
        QCOMPARE(clients->itemText(0), QStringLiteral("ООО «Нива-Агро»"));
        m_exchange.closeHeaderEditor();
    }

    void sessSelect_data()
    {
        QTest::addColumn<int>("naprav");
        QTest::addColumn<QString>("direction");
        QTest::newRow("buying") << 1 << "покупка";
        QTest::newRow("selling") << 2 << "продажа";
        QTest::newRow("any other is buying") << 0 << "покупка";
    }

    void sessSelect()
    {
        QFETCH(int, naprav);
        QFETCH(QString, direction);
        chooseSession(1234);
        auto* directions = named<QComboBox>(*currentBidsView(), "cbxNaprav");
        auto* kinds = named<QComboBox>(*currentBidsView(), "cbxView");
        // The old view gets the opposite direction and a changed kind of list, so the values found
        // after the jump cannot be left over from it.
        directions->setCurrentText(naprav == 2 ? QStringLiteral("покупка") : QStringLiteral("продажа"));
        kinds->setCurrentIndex(1);

        // 1236 is not the chosen session, so the jump has to change the session as well, and
        // direction and kind must end up on the view made for it.
        form().sessSelect(naprav, 1236, QStringLiteral("Яблоки"), QStringLiteral("не используется"));

        QCOMPARE(form().session().id_session, 1236);
        QCOMPARE(named<DropDownCombo>(form(), "name_session_LookCombo")->currentData().toInt(), 1236);
        // The views of the new session.
        QCOMPARE(named<QComboBox>(*currentBidsView(), "cbxNaprav")->currentText(), direction);
        QCOMPARE(
            named<QComboBox>(*currentBidsView(), "cbxView")->currentText(), QStringLiteral("Все заявки"));
        // One jump brings one refresh, with or without a change of session.
        QCOMPARE(form().refreshes, 1);
    }

    void sessSelectOfTheChosenSessionKeepsTheViewsAndSetsTheFilter()
    {
        chooseSession(1235);
        const QPointer<TUniView> view = currentBidsView();
        // The filter line of the view: its first column hidden, so the goods name goes to the
        // second shown one.
        auto* filter = named<QTreeView>(*view, "cxTreeList1");
        // One row of four columns, with 0 to be hidden: the shown ones are 1, 2 and 3, so the
        // second shown is column 2 and column 1 has to stay empty.
        auto* model = new QStandardItemModel(1, 4, filter);
        filter->setModel(model);
        filter->setColumnHidden(0, true);

        // The session is the chosen one already, so no view is made, but direction, goods name and
        // refresh are still carried out.
        form().sessSelect(2, 1235, QStringLiteral("Пшеница"), QString());

        QCOMPARE(currentBidsView(), view.data());
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("Пшеница"));
        QVERIFY(model->index(0, 1).data().toString().isEmpty());
        QCOMPARE(named<QComboBox>(*view, "cbxNaprav")->currentText(), QStringLiteral("продажа"));
        QCOMPARE(form().refreshes, 1);
    }

    void sessSelectOfASessionNoLongerOfferedSaysSo()
    {
        chooseSession(1234);
        testsupport::MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);
        // Session 999 is not in the list. The direct call goes through runGuarded(), and the
        // failure is told in a box while the session stays 1234 and no refresh is done.
        runGuarded([&] { form().sessSelect(1, 999, QStringLiteral("Пшеница"), QString()); });
        QCOMPARE(
            boxes.texts(), QStringList { QStringLiteral("Сессия 999 не найдена в списке текущих сессий") });
        QCOMPARE(form().session().id_session, 1234);
        QCOMPARE(form().refreshes, 0);
    }

    void goodsGroupChoiceMakesOneFormPerGroup()
    {
        chooseSession(1234);
        clickPage(Tmain_Form::PageEdit);
        // From here the count covers the opening of the goods-group list alone.
        m_exchange.fake->calls().clear();

        chooseInList(named<DropDownCombo>(form(), "cbGoodsGroup"), QStringLiteral("Масличные культуры"));

        const QList<RecordedCall> nsi = callsOf(QStringLiteral("GetNsiData1"));
        QCOMPARE(nsi.size(), 1);
        QCOMPARE(nsi.first().params.value(QStringLiteral("iFuncType")).toString(), QStringLiteral("0"));
        // The request takes its market and start id from the session values: market 0 and session
        // 1234.
        QCOMPARE(nsi.first().params.value(QStringLiteral("iIdTypeMarket")).toString(), QStringLiteral("0"));
        QCOMPARE(nsi.first().params.value(QStringLiteral("iStartId")).toString(), QStringLiteral("1234"));
        QCOMPARE(nsi.first().params.value(QStringLiteral("sParam")).toString(), QStringLiteral("70"));
        QCOMPARE(named<DropDownCombo>(form(), "cbGoodsGroup")->count(), 5);
        // The second combo box holds the codes in the same order as the names: the fifth name, row
        // 4, has code 25.
        QCOMPARE(named<QComboBox>(form(), "cbGoodsGroupStatCode")->itemText(4), QStringLiteral("25"));
        // The code comes back as text, and as the number 2 it becomes the group of the form.
        QCOMPARE(form().goodsGroupChoice().findItem(), QStringLiteral("2"));

        TUniForm* oilseeds = form().bidEntryForms().getUniFormObj();
        QVERIFY(oilseeds);
        QCOMPARE(bidEntryForms(), QList<TUniForm*> { oilseeds });
        QCOMPARE(form().bidEntryForms().count(), 1);
        QCOMPARE(form().bidEntryForms().goodsGroupOnShow(), 2);
        QCOMPARE(oilseeds->parentWidget(), named<QWidget>(form(), "first_TS"));
        QCOMPARE(oilseeds->bidType(), 2);
        QCOMPARE(oilseeds->sender().typeMarket(), 0);
        QCOMPARE(oilseeds->idSession(), 1234);
        QCOMPARE(oilseeds->editingRows(), 1);
        QVERIFY(oilseeds->isVisible());
        QVERIFY(named<QAction>(form(), "tool_add_TB")->isEnabled());
        QVERIFY(named<QAction>(form(), "addMenuItem")->isEnabled());
        // With a bid-entry form in front search is off, though the session choice had enabled it,
        // and adding and sending are on.
        QVERIFY(!named<QAction>(form(), "tool_seek_TB")->isEnabled());
        QVERIFY(named<QAction>(form(), "tool_send_TB")->isEnabled());
        QVERIFY(named<DropDownCombo>(form(), "cbGoodsGroup")->isReadOnly());

        chooseInList(named<DropDownCombo>(form(), "cbGoodsGroup"), QStringLiteral("Живой скот"));
        TUniForm* livestock = form().bidEntryForms().getUniFormObj();
        QVERIFY(livestock != oilseeds);
        // The list keeps the order of making, and the hidden form stays in it, so it can be shown
        // again without being made anew.
        QCOMPARE(bidEntryForms(), (QList<TUniForm*> { oilseeds, livestock }));
        QCOMPARE(form().bidEntryForms().count(), 2);
        QCOMPARE(form().bidEntryForms().goodsGroupOnShow(), 3);
        QVERIFY(!oilseeds->isVisible());
        QVERIFY(livestock->isVisible());

        // Back to the first group: its form comes back, none is made.
        chooseInList(named<DropDownCombo>(form(), "cbGoodsGroup"), QStringLiteral("Масличные культуры"));
        QCOMPARE(bidEntryForms(), (QList<TUniForm*> { oilseeds, livestock }));
        QCOMPARE(form().bidEntryForms().count(), 2);
        QCOMPARE(form().bidEntryForms().goodsGroupOnShow(), 2);
        QVERIFY(oilseeds->isVisible());
        QVERIFY(!livestock->isVisible());
        QCOMPARE(form().bidEntryForms().getUniFormObj(), oilseeds);

        // The group on show again: nothing changes.
        chooseInList(named<DropDownCombo>(form(), "cbGoodsGroup"), QStringLiteral("Масличные культуры"));
        QCOMPARE(form().bidEntryForms().count(), 2);
        QCOMPARE(form().bidEntryForms().goodsGroupOnShow(), 2);
    }

    // The exchange refuses the template of a goods group chosen for the first time: the form on show
    // stays on show and its group stays the chosen one, so the commands act on what is seen.
    void goodsGroupWhoseFormCannotBeMadeKeepsTheFormOnShow()
    {
        chooseSession(1234);
        clickPage(Tmain_Form::PageEdit);
        auto* groups = named<DropDownCombo>(form(), "cbGoodsGroup");
        chooseInList(groups, QStringLiteral("Масличные культуры"));
        TUniForm* oilseeds = form().bidEntryForms().getUniFormObj();
        // The fault is marked once, so it hits the next template request and the repeat further
        // down gets the usual answer.
        m_exchange.fake->scenario().prependReply(QStringLiteral("IAppServerSOAP"),
            QStringLiteral("odpUniTemplate"),
            QJsonObject {
                { "fault", QJsonObject { { "kind", "http" }, { "status", 500 } } }, { "once", true } });
        {
            // The script covers the failing choice alone and ends with this block.
            testsupport::MessageBoxScript boxes;
            boxes.answer(platform::MsgResult::Ok);
            chooseInList(groups, QStringLiteral("Живой скот"));
            QCOMPARE(boxes.shown().size(), 1);
        }

        QCOMPARE(bidEntryForms(), QList<TUniForm*> { oilseeds });
        QVERIFY(oilseeds->isVisible());
        QCOMPARE(form().bidEntryForms().goodsGroupOnShow(), 2);
        QCOMPARE(form().bidEntryForms().getUniFormObj(), oilseeds);
        QCOMPARE(groups->currentText(), QStringLiteral("Масличные культуры"));
        QCOMPARE(named<QLabel>(form(), "my_bid_Panel")->text(), QStringLiteral("Масличные культуры"));
        // Triggering the add command shows which form is acted on: the new row has to turn up in
        // the oilseeds form.
        named<QAction>(form(), "tool_add_TB")->trigger();
        QCOMPARE(named<QTreeView>(*oilseeds, "cxTreeList1")->model()->rowCount(), 1);

        // Asked again, the exchange gives the template: the group's form is made and shown.
        chooseInList(groups, QStringLiteral("Живой скот"));
        TUniForm* livestock = form().bidEntryForms().getUniFormObj();
        QCOMPARE(bidEntryForms(), (QList<TUniForm*> { oilseeds, livestock }));
        QVERIFY(livestock->isVisible());
        QVERIFY(!oilseeds->isVisible());
        QCOMPARE(form().bidEntryForms().goodsGroupOnShow(), 3);
        // And the first group comes back when chosen again.
        chooseInList(groups, QStringLiteral("Масличные культуры"));
        QVERIFY(oilseeds->isVisible());
        QVERIFY(!livestock->isVisible());
    }

    // A session change sets the buyer and analog columns of every bid-entry form, whichever was made
    // last: each form's own goods group and analog decide.
    void sessionChangeSetsTheColumnsOfEveryForm()
    {
        chooseSession(1234);
        clickPage(Tmain_Form::PageEdit);
        auto* groups = named<DropDownCombo>(form(), "cbGoodsGroup");
        chooseInList(groups, QStringLiteral("Покупка сельскохозяйственной продукции"));
        TUniForm* purchase = form().bidEntryForms().getUniFormObj();
        chooseInList(groups, QStringLiteral("Масличные культуры"));
        TUniForm* oilseeds = form().bidEntryForms().getUniFormObj();
        // Going back to the first group puts the older form on show, so the form on show and the
        // form made last are different ones when the session changes.
        chooseInList(groups, QStringLiteral("Покупка сельскохозяйственной продукции"));
        QCOMPARE(form().bidEntryForms().getUniFormObj(), purchase);
        QCOMPARE(isColumnShown(purchase, "FIRM_BUYER"), 0);
        QCOMPARE(isColumnShown(purchase, "IS_TRADE_ANALOGUES"), 0);

        chooseSession(1235); // address deals, session type 4

        // Address deals show the buyer columns in the purchase form but not in the oilseeds form:
        // the session alone is not enough, the goods group has to call for them.
        for (const char* buyer : { "FIRM_BUYER", "CLIENT_BUYER", "FIRM_BRANCH_BUYER" }) {
            QCOMPARE(isColumnShown(purchase, QLatin1String(buyer)), 1);
            QCOMPARE(isColumnShown(oilseeds, QLatin1String(buyer)), 0);
        }
        QCOMPARE(isColumnShown(purchase, "IS_TRADE_ANALOGUES"), 1); // group 5 has an analog

        chooseSession(1234);
        for (TUniForm* entry : { purchase, oilseeds }) {
            // 0 means present and hidden; a form lacking the column would give -1.
            QCOMPARE(isColumnShown(entry, "FIRM_BUYER"), 0);
            QCOMPARE(isColumnShown(entry, "IS_TRADE_ANALOGUES"), 0);
        }
    }

    void goodsGroupNotInTheListHidesTheBatchSend()
    {
        chooseSession(1234);
        clickPage(Tmain_Form::PageEdit);
        chooseInList(named<DropDownCombo>(form(), "cbGoodsGroup"), QStringLiteral("Масличные культуры"));
        // The batch window is opened and filled and the command enabled by hand, so that hiding,
        // emptying and disabling can be seen to happen.
        m_exchange.program->windows().multySessionsForm().show();
        m_exchange.program->windows()
            .multySessionsForm()
            .findChild<QTextEdit*>(QStringLiteral("cxRichEdit1"))
            ->setPlainText(QStringLiteral("Лот 1 отправлен"));
        named<QAction>(form(), "packet_TB")->setEnabled(true);

        // Market 1 has no oilseeds: the name stays shown, and closing the list finds no code.
        chooseSession(1236);
        clickPage(Tmain_Form::PageEdit);
        chooseInList(named<DropDownCombo>(form(), "cbGoodsGroup"), QString());

        QCOMPARE(named<DropDownCombo>(form(), "cbGoodsGroup")->currentText(),
            QStringLiteral("Масличные культуры"));
        QCOMPARE(form().goodsGroupChoice().findItem(), QStringLiteral("-1"));
        QVERIFY(!m_exchange.program->windows().multySessionsForm().isVisible());
        QVERIFY(m_exchange.program->windows()
                    .multySessionsForm()
                    .findChild<QTextEdit*>(QStringLiteral("cxRichEdit1"))
                    ->toPlainText()
                    .isEmpty());
        QVERIFY(!named<QAction>(form(), "packet_TB")->isEnabled());
        // The form made earlier is left alone: still one form, with group 2 on show, as no form is
        // made for code -1.
        QCOMPARE(form().bidEntryForms().count(), 1);
        QCOMPARE(form().bidEntryForms().goodsGroupOnShow(), 2);
    }

    void findItem_data()
    {
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        // Names and codes alternate in one flat list, and the lookup gives the element after the
        // match: "Скот" stands at index 2, so its code is the 3 at index 3.
        const QStringList pairs { "Зерно", "1", "Скот", "3" };
        QTest::newRow("first pair") << pairs << "Зерно"
                                    << "1";
        QTest::newRow("last pair") << pairs << "Скот"
                                   << "3";
        QTest::newRow("unknown name") << pairs << "Овощи"
                                      << "-1";
        // Codes are compared as well as names: the text 1 matches the element at index 1, and what
        // follows it is "Скот".
        QTest::newRow("name equal to a code") << pairs << "1"
                                              << "Скот";
        // Here the match is the last element with nothing after it, so the result is the same -1
        // as for an unknown name.
        QTest::newRow("equal element is the last") << QStringList { "Зерно", "1", "Скот" } << "Скот"
                                                   << "-1";
        QTest::newRow("empty list") << QStringList {} << "Зерно"
                                    << "-1";
    }

    void findItem()
    {
        QFETCH(QStringList, pairs);
        QFETCH(QString, text);
        QFETCH(QString, code);
        // The exchange's goods-group list, taken when the list opens.
        m_exchange.fake->scenario().prependReply(QStringLiteral("Idorv_Loader"),
            QStringLiteral("GetNsiData1"), QJsonObject { { "return", QJsonArray::fromStringList(pairs) } });
        // The handler that loads the pairs is called directly, without opening the popup; the text
        // is then put straight into the edit field and may be one that the list does not hold.
        form().goodsGroupChoice().cbGoodsGroupPropertiesInitPopup();
        named<DropDownCombo>(form(), "cbGoodsGroup")->setEditText(text);
        QCOMPARE(form().goodsGroupChoice().findItem(), code);
    }

    void goodsGroupErrorReachesTheDefaultErrorBox()
    {
        chooseSession(1234);
        clickPage(Tmain_Form::PageEdit);
        m_exchange.fake->scenario().prependReply(QStringLiteral("Idorv_Loader"),
            QStringLiteral("GetNsiData1"),
            QJsonObject { { "fault",
                QJsonObject { { "kind", "soapFault" }, { "code", "SOAP-ENV:Server" },
                    { "string", "Справочник недоступен" } } } });
        testsupport::MessageBoxScript boxes;
        // The answer is queued first, because the list is asked for, and the failure told, while
        // showPopup() runs.
        boxes.answer(platform::MsgResult::Ok);
        named<DropDownCombo>(form(), "cbGoodsGroup")
            ->showPopup(); // the list stays shut: there is nothing to offer
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().icon, platform::MsgIcon::Error);
        // The box may put words of its own around the exchange's text, so just the fault string is
        // looked for.
        QVERIFY2(boxes.texts().first().contains(QStringLiteral("Справочник недоступен")),
            qPrintable(boxes.texts().first()));
        QCOMPARE(form().bidEntryForms().count(), 0);
    }

    void placeDestinationColumn_data()
    {
        QTest::addColumn<int>("market");
        QTest::addColumn<QString>("groupText");
        QTest::addColumn<int>("shown");
        QTest::newRow("market 0") << 0 << "Масличные культуры" << 1;
        // The name in the group field counts as well as the market: with the text 25 the column is
        // hidden even in market 0.
        QTest::newRow("market 0, name 25") << 0 << "25" << 0;
        QTest::newRow("market 1") << 1 << "Плодоовощная продукция" << 0;
    }

    void placeDestinationColumn()
    {
        QFETCH(int, market);
        QFETCH(QString, groupText);
        QFETCH(int, shown);
        chooseSession(market == 0 ? 1234 : 1236);
        QCOMPARE(form().session().id_type_market, market);
        // The form is made by its group number without going through the list, so the text set
        // below does not have to belong to group 5.
        form().bidEntryForms().CreateGoodsGroupForm(5);
        TUniForm* entry = form().bidEntryForms().getUniFormObj();
        columnsModel(entry, { "NAME_GOOD", "PLACE_DESTINATION" });
        // The column starts in the state opposite to the expected one, so the rule has to act for
        // the check to pass.
        named<QTreeView>(*entry, "cxTreeList1")->setColumnHidden(1, shown == 1);
        named<DropDownCombo>(form(), "cbGoodsGroup")->setEditText(groupText);
        form().bidEntryForms().setFieldPlaceDestination();
        QCOMPARE(isColumnShown(entry, "PLACE_DESTINATION"), shown);
    }

    void analogColumn_data()
    {
        // The exchange gives goods group 5 an analog flag of "0" and goods group 7 none.
        QTest::addColumn<QVariant>("sessionType");
        QTest::addColumn<int>("goodsGroup");
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<int>("shown");
        // A type of 1 or none hides the column. Type 4 shows it when the group has an analog;
        // without one the column keeps the state it had, which is why that case is tested from
        // both states.
        QTest::newRow("type 1 hides") << QVariant(1) << 5 << true << 0;
        QTest::newRow("type 4 with analog shows") << QVariant(4) << 5 << false << 1;
        QTest::newRow("type 4 without analog leaves hidden") << QVariant(4) << 7 << false << 0;
        QTest::newRow("type 4 without analog leaves shown") << QVariant(4) << 7 << true << 1;
        QTest::newRow("no session type hides") << QVariant() << 5 << true << 0;
    }

    void analogColumn()
    {
        QFETCH(QVariant, sessionType);
        QFETCH(int, goodsGroup);
        QFETCH(bool, shownBefore);
        QFETCH(int, shown);
        chooseSessionOfType(sessionType);
        // On the current-bids page: the rule acts on the form on show all the same.
        form().bidEntryForms().CreateGoodsGroupForm(goodsGroup);
        TUniForm* entry = form().bidEntryForms().getUniFormObj();
        // What counts is that the exchange sent an analog flag, not its value: group 5 has the
        // flag 0 and is valid, group 7 has none.
        QCOMPARE(entry->dictionaries().analog().isValid(), goodsGroup == 5);
        columnsModel(entry, { "NAME_GOOD", "IS_TRADE_ANALOGUES" });
        // Done after the model is in place, since the hidden state is meant for a column of that
        // model.
        named<QTreeView>(*entry, "cxTreeList1")->setColumnHidden(1, !shownBefore);
        form().bidEntryForms().setFieldAnalogForUniForm();
        QCOMPARE(isColumnShown(entry, "IS_TRADE_ANALOGUES"), shown);
    }

    // An older form on show follows the rule as well as the one made last.
    void analogColumnFollowsAnOlderFormOnShow()
    {
        chooseSessionOfType(1);
        form().bidEntryForms().CreateGoodsGroupForm(5);
        TUniForm* first = form().bidEntryForms().getUniFormObj();
        columnsModel(first, { "NAME_GOOD", "IS_TRADE_ANALOGUES" });
        form().bidEntryForms().CreateGoodsGroupForm(7);
        TUniForm* second = form().bidEntryForms().getUniFormObj();
        // The newer form gets no analog column, so a rule that went by the form made last would
        // leave the first form's column as it was.
        columnsModel(second, { "NAME_GOOD" });
        form().bidEntryForms().ShowGoodsGroupForm(5);
        QCOMPARE(form().bidEntryForms().getUniFormObj(), first);
        QVERIFY(second->isHidden());
        form().bidEntryForms().setFieldAnalogForUniForm();
        QCOMPARE(isColumnShown(first, "IS_TRADE_ANALOGUES"), 0);
    }

    void consigneesButton_data()
    {
        QTest::addColumn<QString>("finance");
        QTest::addColumn<int>("virtualClient");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("visible");
        // The button needs three things at once: finance source 17, a virtual client and a focused
        // row. Each later row takes one of them away.
        QTest::newRow("17, virtual client") << "17" << 1 << true << true;
        QTest::newRow("17, real client") << "17" << 0 << true << false;
        QTest::newRow("8, virtual client") << "8" << 1 << true << false;
        QTest::newRow("no finance source") << "" << 1 << true << false;
        QTest::newRow("no focused row") << "17" << 1 << false << false;
    }

    void consigneesButton()
    {
        QFETCH(QString, finance);
        QFETCH(int, virtualClient);
        QFETCH(bool, focused);
        QFETCH(bool, visible);
        m_exchange.signInAs(ExchangeProgram::broker());
        chooseSession(1234);
        form().bidEntryForms().CreateGoodsGroupForm(5);
        TUniForm* entry = form().bidEntryForms().getUniFormObj();
        QStringList names;
        // The finance source is read from column 59 by position, so the model needs 60 columns;
        // the names C0 to C59 are mere fillers.
        for (int i = 0; i < 60; ++i)
            names.append(QStringLiteral("C%1").arg(i));
        QStandardItemModel* model = columnsModel(entry, names, 1);
        model->setData(model->index(0, 59), finance);
        // The row is focused through its first cell, while the finance source lies in column 59:
        // the focused row counts, not the focused cell.
        if (focused)
            named<QTreeView>(*entry, "cxTreeList1")->setCurrentIndex(model->index(0, 0));
        // The broker's virtual client, or a real one.
        named<QAction>(form(), "client_show_TB")->trigger();
        // The client columns have to be on show before a client can be chosen in them.
        m_exchange.chooseClient(virtualClient == 1 ? KolosVirtual : NivaAgro);
        QCOMPARE(form().session().iIsVirtualClient, virtualClient);
        // Made visible first, so that a row expecting a hidden button proves the rule hid it.
        named<QAction>(form(), "btnFirmsCargoTB")->setVisible(true);
        form().editCommands().setBtnFirmCargoUniForm();
        QCOMPARE(named<QAction>(form(), "btnFirmsCargoTB")->isVisible(), visible);
    }
};

HV_TEST_MAIN(TestMainFormSessions)
#include "tst_mainformsessions.moc"

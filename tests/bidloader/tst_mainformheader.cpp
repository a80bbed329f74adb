// The header of broker's client, agreement type and firm branch against the fake exchange: the
// client list loaded on session choice, the client choice with its agreement rule and branch list,
// the branch choice, and showing and hiding the client columns with the grid's width.
#include "MainFormExchange.h"
#include "support/NamedChild.h"
#include "support/TestMain.h"

#include "bidloader/mainwindow/ClientHeader.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/mainwindow/GridColumn.h"
#include "fakes/exchange/SentDataSetParams.h"

#include <QAction>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QTableView>

using testsupport::named;

using fakeexchange::RecordedCall;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// Widths of the grid: showing the client columns takes it from 510 to 945, and the branch column
// adds 264 wherever it is shown, giving 1209 with the client columns and 774 without them.
constexpr int kNarrow = 510;
constexpr int kWide = 945;
constexpr int kWideWithBranch = 945 + 264;

QVariant paramValue(const RecordedCall& call, const QString& name)
{
    return fakeexchange::sentDataSetParam(call, name);
}

} // namespace

// Drives the header by opening a cell's editor, choosing in its list and closing it again, then
// compares the cell text, the session values, the grid's minimum width and the calls the fake
// exchange recorded. The tests about a chosen client first go through brokerWithClientColumns(),
// which signs in, chooses a session and shows the columns in that order. Replies that differ from
// the usual scenario are put in before the step that asks for them.
class TestMainFormHeader : public QObject {
    Q_OBJECT

private:
    MainFormExchange m_exchange;

    SessionsForm& form() { return *m_exchange.form; }

    // The header grid is read at row 0, with the column's own index picking the cell, so the
    // result is the text on display and not the session value behind it.
    QString cell(const GridColumn* column)
    {
        return named<QTableView>(form(), "cxGrid1TableView1")
            ->model()
            ->index(0, column->index())
            .data()
            .toString();
    }

    int gridWidth() { return named<QFrame>(form(), "cxGrid1")->minimumWidth(); }

    // Gives null when the cell offers no such editor, which is how the tests see that a list is
    // withheld.
    template<typename Editor = DropDownCombo> Editor* openEditor(const GridColumn* column, const char* name)
    {
        return m_exchange.openHeaderEditor<Editor>(column, name);
    }
    void closeEditor() { m_exchange.closeHeaderEditor(); }
    void chooseClient(int row) { m_exchange.chooseClient(row); }

    // Whether the agreement cell offers its list of two agreements.
    bool agreementCellOffersList()
    {
        // The result is kept before closing, and closeEditor() runs in both cases, so the next
        // cell opened does not find this one still in edit.
        const bool offered
            = openEditor(named<GridColumn>(form(), "TypeAgreementColumn"), "ClAgreementsComboBox") != nullptr;
        closeEditor();
        return offered;
    }

    // The items the branch cell offers.
    QStringList branchCellItems()
    {
        DropDownCombo* branches
            = openEditor(named<GridColumn>(form(), "FirmBranchColumn"), "FirmBranchComboBox");
        // QVERIFY returns without a value and so does not fit a function that returns a list;
        // qFatal ends the whole test program instead.
        if (!branches)
            qFatal("the branch cell has no list");
        QStringList items;
        for (int i = 0; i < branches->count(); ++i)
            items.append(branches->itemText(i));
        closeEditor();
        return items;
    }

    // A broker (firm 2) with its client columns shown after choosing a session.
    void brokerWithClientColumns()
    {
        // The order matters: the client command becomes visible through the session choice, and
        // its first trigger shows the columns because they start hidden.
        m_exchange.signInAs(ExchangeProgram::broker());
        m_exchange.chooseSession(1234);
        QVERIFY(named<QAction>(form(), "client_show_TB")->isVisible());
        named<QAction>(form(), "client_show_TB")->trigger();
        QCOMPARE(form().session().clientColumnsShown(), true);
        QCOMPARE(gridWidth(), kWide);
    }

private slots:
    void init() { m_exchange.setUp(); }
    void cleanup() { m_exchange.tearDown(); }

    void firmWithoutClientsKeepsTheClientCommandHidden()
    {
        // Firm 3 is a broker firm without clients.
        m_exchange.signInAs(ExchangeProgram::trader(), [](fakeexchange::FakeExchange& exchange) {
            // This reply goes in ahead of the scenario's own and answers just for id_firm 3. Its
            // id_firm_type of 2 goes with firm_is_broker being true below, so the hidden command
            // cannot be put down to a firm that is no broker.
            exchange.scenario().prependReply(QStringLiteral("IAppServerSOAP"), QStringLiteral("firm_name_OP"),
                { { "when", QJsonObject { { "id_firm", 3 } } },
                    { "return",
                        QJsonArray { QJsonObject { { "fio", "Сидоров Пётр Павлович" },
                            { "trader_reg_num", "T-0088" }, { "name_sh", "ОАО «Агрокомбинат»" },
                            { "reg_number", "190000005" }, { "id_firm_type", 2 } } } } });
        });
        QVERIFY(form().session().firm_is_broker);
        m_exchange.chooseSession(1234);
        // The client list was asked for once, so the commands stay hidden because of the answer
        // and not because the request was left out.
        QCOMPARE(m_exchange.callsOf(QStringLiteral("client_power_OP")).size(), 1);
        QVERIFY(!named<QAction>(form(), "client_show_TB")->isVisible());
        QVERIFY(!named<QAction>(form(), "client_show")->isVisible());
    }

    void clientChoice_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("regNumber");
        QTest::addColumn<int>("virtualClient");
        QTest::addColumn<int>("clientId");
        QTest::addColumn<QString>("agreement");
        QTest::addColumn<int>("agreementList");
        QTest::addColumn<bool>("branchShown");
        QTest::addColumn<QStringList>("branches");
        // The row constants are cast to int because the test table checks each value against the
        // type of its column. The empty string at the head of the branch list is the item for no
        // branch.
        QTest::newRow("commission, two branches")
            << int(NivaAgro) << "501190123" << 0 << 501 << "Комиссии" << 0 << true
            << QStringList { "", "Филиал «Гродненский»", "Филиал «Брестский»" };
        QTest::newRow("order, first of two same names")
            << int(KolosFirst) << "502190456" << 0 << 502 << "Поручения" << 0 << true
            << QStringList { "", "Филиал «Минский»" };
        // With two agreements nothing is filled in: the cell stays empty and offers a list until
        // the user chooses.
        QTest::newRow("two agreements: the cell offers its list")
            << int(KolosVirtual) << "503190789" << 1 << 503 << "" << 1 << true
            << QStringList { "", "Филиал «Витебский»" };
        // With three agreements the cell gets neither a text nor a list. It is empty here because
        // no client was chosen before; otherwise the earlier text would stay.
        QTest::newRow("three agreements, six-character number: no branch list")
            << int(Petrov) << "504190" << 0 << 504 << "" << 0 << false << QStringList {};
    }

    void clientChoice()
    {
        QFETCH(int, row);
        QFETCH(QString, regNumber);
        QFETCH(int, virtualClient);
        QFETCH(int, clientId);
        QFETCH(QString, agreement);
        QFETCH(int, agreementList);
        QFETCH(bool, branchShown);
        QFETCH(QStringList, branches);
        brokerWithClientColumns();
        // Sign-in and session choice have made calls of their own; clearing them here lets the
        // counts below cover just the client choice.
        m_exchange.fake->calls().clear();

        chooseClient(row);

        QCOMPARE(cell(named<GridColumn>(form(), "ClRegNumColumn")), regNumber);
        QCOMPARE(form().session().reg_number_client, regNumber);
        QCOMPARE(form().session().iIsVirtualClient, virtualClient);
        QCOMPARE(form().session().id_firm_client, clientId);
        QCOMPARE(cell(named<GridColumn>(form(), "TypeAgreementColumn")), agreement);
        QCOMPARE(named<GridColumn>(form(), "FirmBranchColumn")->isVisible(), branchShown);
        QCOMPARE(gridWidth(), branchShown ? kWideWithBranch : kWide);

        const QList<RecordedCall> agreements
            = m_exchange.callsOf(QStringLiteral("opGetClientToBrokerAgreements"));
        QCOMPARE(agreements.size(), 1);
        QCOMPARE(paramValue(agreements.first(), QStringLiteral("reg_number")).toString(), regNumber);
        QCOMPARE(paramValue(agreements.first(), QStringLiteral("id_firm")).toInt(), 2);
        const QList<RecordedCall> branchCalls = m_exchange.callsOf(QStringLiteral("firm_branch_OP"));
        QCOMPARE(branchCalls.size(), branchShown ? 1 : 0);
        if (branchShown) {
            QCOMPARE(paramValue(branchCalls.first(), QStringLiteral("id_trader")).toInt(), 77);
            QCOMPARE(paramValue(branchCalls.first(), QStringLiteral("id_firm")).toInt(), 2);
            // The branch request carries the registration number without its last three digits:
            // 501190123 gives 501190. For these nine-digit numbers that equals the first six,
            // while the six-digit 504190 leads to no request.
            QCOMPARE(paramValue(branchCalls.first(), QStringLiteral("id_firm_client")).toInt(),
                regNumber.left(6).toInt());
        }

        // What the agreement and branch cells offer; opening them asks the exchange nothing.
        m_exchange.fake->calls().clear();
        QCOMPARE(agreementCellOffersList(), agreementList == 1);
        if (branchShown)
            QCOMPARE(branchCellItems(), branches);
        QVERIFY(m_exchange.fake->calls().entries().isEmpty());
    }

    void agreementCellOffersItsListOnlyWhileTwoAgreementsAreOpen()
    {
        brokerWithClientColumns();
        // No client is chosen yet, so there is no list to open and no editor to close.
        QVERIFY(!openEditor(named<GridColumn>(form(), "TypeAgreementColumn"), "ClAgreementsComboBox"));
        chooseClient(KolosVirtual);
        DropDownCombo* agreements
            = openEditor(named<GridColumn>(form(), "TypeAgreementColumn"), "ClAgreementsComboBox");
        QVERIFY(agreements);
        QCOMPARE(agreements->count(), 2);
        QCOMPARE(agreements->itemText(0), QStringLiteral("Поручения"));
        QCOMPARE(agreements->itemText(1), QStringLiteral("Комиссии"));
        chooseInList(agreements, QStringLiteral("Комиссии"));
        closeEditor();
        QCOMPARE(cell(named<GridColumn>(form(), "TypeAgreementColumn")), QStringLiteral("Комиссии"));

        // Opening the branch list takes the agreement list away again.
        DropDownCombo* branches
            = openEditor(named<GridColumn>(form(), "FirmBranchColumn"), "FirmBranchComboBox");
        QVERIFY(branches);
        chooseInList(branches, QString());
        closeEditor();
        QVERIFY(!openEditor(named<GridColumn>(form(), "TypeAgreementColumn"), "ClAgreementsComboBox"));
    }

    void clientWithThreeAgreementsKeepsThePreviousAgreement()
    {
        brokerWithClientColumns();
        chooseClient(NivaAgro);
        QCOMPARE(cell(named<GridColumn>(form(), "TypeAgreementColumn")), QStringLiteral("Комиссии"));
        // Petrov has three agreements, and for such a client the agreement cell is left untouched,
        // so the text from the previous client remains.
        chooseClient(Petrov);
        QCOMPARE(cell(named<GridColumn>(form(), "TypeAgreementColumn")), QStringLiteral("Комиссии"));
        // The six-character number gives no branch list: the column stays as it was.
        QVERIFY(named<GridColumn>(form(), "FirmBranchColumn")->isVisible());
        QCOMPARE(gridWidth(), kWideWithBranch);
    }

    void secondClientWithBranchesKeepsTheWidth()
    {
        brokerWithClientColumns();
        chooseClient(NivaAgro);
        QCOMPARE(gridWidth(), kWideWithBranch);
        // The branch column is already on show, so its 264 must not be added a second time: 945 +
        // 264 + 264 would give 1473.
        chooseClient(KolosFirst);
        QCOMPARE(gridWidth(), kWideWithBranch);
        QVERIFY(named<GridColumn>(form(), "FirmBranchColumn")->isVisible());
    }

    void clientWithoutAgreementsIsTold()
    {
        brokerWithClientColumns();
        m_exchange.fake->calls().clear();
        // The script has to be in place before the choice, because the message appears while the
        // client is being chosen.
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Ok);
        chooseClient(Zernovoe);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().text,
            QStringLiteral("У выбранного Вами клиента отсутствуют договор комиссии или договор поручения!"));
        QCOMPARE(boxes.shown().first().caption, QString());
        QCOMPARE(boxes.shown().first().icon, MsgIcon::None);
        QCOMPARE(boxes.shown().first().buttons, platform::MsgButtons::Ok);
        // The missing agreement ends the choice before the branch request, yet the client's name
        // is already in its cell.
        QVERIFY(m_exchange.callsOf(QStringLiteral("firm_branch_OP")).isEmpty());
        QCOMPARE(cell(named<GridColumn>(form(), "ClientColumn")), QStringLiteral("ЧУП «Зерновое»"));
    }

    void nonNumericRegistrationNumberReachesTheDefaultErrorBox()
    {
        brokerWithClientColumns();
        // Without this reply the client has no agreement and the choice would stop at that
        // message. The single agreement with id_docum_inventory 20 lets it go on to the branch
        // request, where the number is needed as an integer.
        m_exchange.fake->scenario().prependReply(QStringLiteral("IAppServerSOAP"),
            QStringLiteral("opGetClientToBrokerAgreements"),
            QJsonObject { { "when", QJsonObject { { "reg_number", "AB190321" } } },
                { "return", QJsonArray { QJsonObject { { "id_docum_inventory", 20 } } } } });
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Ok);
        chooseClient(Zernovoe);
        // AB190321 without its last three characters is AB190, which is no integer. The error
        // comes after the agreement was worked out, so that cell is filled all the same.
        QCOMPARE(boxes.texts(), QStringList { QStringLiteral("'AB190' не является целым числом") });
        QCOMPARE(boxes.shown().first().icon, MsgIcon::Error);
        QCOMPARE(cell(named<GridColumn>(form(), "TypeAgreementColumn")), QStringLiteral("Комиссии"));
    }

    void branchChoice()
    {
        brokerWithClientColumns();
        chooseClient(NivaAgro);
        DropDownCombo* branches
            = openEditor(named<GridColumn>(form(), "FirmBranchColumn"), "FirmBranchComboBox");
        QVERIFY(branches);
        chooseInList(branches, QStringLiteral("Филиал «Брестский»"));
        closeEditor();
        // The session keeps the branch's id rather than its name.
        QCOMPARE(form().session().vid_firm_branch.toInt(), 7102);
        QCOMPARE(cell(named<GridColumn>(form(), "FirmBranchColumn")), QStringLiteral("Филиал «Брестский»"));

        branches = openEditor(named<GridColumn>(form(), "FirmBranchColumn"), "FirmBranchComboBox");
        chooseRowInList(branches, 0); // the empty item: no branch
        closeEditor();
        // No branch is a null value, not zero: toInt() would give 0 for both.
        QVERIFY(form().session().vid_firm_branch.isNull());
    }

    void openingTheClientListForgetsTheBranch()
    {
        brokerWithClientColumns();
        chooseClient(NivaAgro);
        DropDownCombo* branches
            = openEditor(named<GridColumn>(form(), "FirmBranchColumn"), "FirmBranchComboBox");
        chooseInList(branches, QStringLiteral("Филиал «Гродненский»"));
        closeEditor();
        QCOMPARE(form().session().vid_firm_branch.toInt(), 7101);
        DropDownCombo* clients = openEditor(named<GridColumn>(form(), "ClientColumn"), "ClientComboBox");
        // Row -1 chooses no client, so the branch is lost through opening the list and not through
        // a change of client.
        chooseRowInList(clients, -1);
        closeEditor();
        QVERIFY(form().session().vid_firm_branch.isNull());
        QVERIFY(cell(named<GridColumn>(form(), "FirmBranchColumn")).isEmpty());
    }

    void hidingTheClientColumnsForgetsTheBranch()
    {
        brokerWithClientColumns();
        chooseClient(NivaAgro);
        DropDownCombo* branches
            = openEditor(named<GridColumn>(form(), "FirmBranchColumn"), "FirmBranchComboBox");
        chooseInList(branches, QStringLiteral("Филиал «Гродненский»"));
        closeEditor();

        // The same command toggles: the first trigger, in brokerWithClientColumns(), showed the
        // columns and this one hides them.
        named<QAction>(form(), "client_show_TB")->trigger();
        QCOMPARE(form().session().clientColumnsShown(), false);
        QVERIFY(!named<QAction>(form(), "client_show_TB")->isChecked());
        for (GridColumn* column :
            { named<GridColumn>(form(), "ClientColumn"), named<GridColumn>(form(), "ClRegNumColumn"),
                named<GridColumn>(form(), "TypeAgreementColumn"),
                named<GridColumn>(form(), "FirmBranchColumn") })
            QVERIFY(!column->isVisible());
        QVERIFY(cell(named<GridColumn>(form(), "FirmBranchColumn")).isEmpty());
        QVERIFY(form().session().vid_firm_branch.isNull());
        QCOMPARE(gridWidth(), kNarrow);

        // Shown again by the menu item: the branch list of the last client is still there.
        named<QAction>(form(), "client_show")->trigger();
        QCOMPARE(form().session().clientColumnsShown(), true);
        // The menu item and the tool button share one state: triggering either leaves the button's
        // check mark in line with the columns.
        QVERIFY(named<QAction>(form(), "client_show_TB")->isChecked());
        QVERIFY(named<GridColumn>(form(), "FirmBranchColumn")->isVisible());
        QCOMPARE(gridWidth(), kWideWithBranch);
    }

    void anotherSessionEmptiesTheClient()
    {
        brokerWithClientColumns();
        chooseClient(NivaAgro);
        m_exchange.chooseSession(1236);
        QVERIFY(cell(named<GridColumn>(form(), "ClientColumn")).isEmpty());
        QVERIFY(cell(named<GridColumn>(form(), "ClRegNumColumn")).isEmpty());
        QVERIFY(cell(named<GridColumn>(form(), "TypeAgreementColumn")).isEmpty());
        QVERIFY(form().session().reg_number_client.isEmpty());
    }

    void firmWithoutClientCommandListsItsOwnBranches()
    {
        // Signing in as a trader of the firm 501190 lists its branches.
        m_exchange.signInAs(ExchangeProgram::trader(), [](fakeexchange::FakeExchange& exchange) {
            ExchangeProgram::grantNextSignIn(exchange, 77, 501190, 2);
        });
        QCOMPARE(form().session().id_firm, 501190);
        QVERIFY(named<GridColumn>(form(), "FirmBranchColumn")->isVisible());
        // The branch column can stand without the client columns: 510 + 264 = 774.
        QCOMPARE(gridWidth(), kNarrow + 264);
        // The method is called directly while the column is already on show; the width must stay
        // at 774, so the branch width is not added again.
        runGuarded([&] { form().clientHeader().GetFirmBranchData(); });
        const QList<RecordedCall> calls = m_exchange.callsOf(QStringLiteral("firm_branch_OP"));
        QCOMPARE(calls.size(), 1);
        // With no client in play the firm sends its own id as id_firm_client, the whole 501190
        // with nothing cut off.
        QCOMPARE(paramValue(calls.first(), QStringLiteral("id_firm_client")).toInt(), 501190);
        QVERIFY(named<GridColumn>(form(), "FirmBranchColumn")->isVisible());
        QCOMPARE(gridWidth(), kNarrow + 264);
    }
};

HV_TEST_MAIN(TestMainFormHeader)
#include "tst_mainformheader.moc"

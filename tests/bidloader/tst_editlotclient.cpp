// A stored lot of the address-deal stage loaded into the bid-entry form hands its client and branch
// to the main window's header against the fake exchange: a client's lot with a branch, and the firm's
// own lot whose client and branch are Null.
#include "ExchangeProgram.h"
#include "MainFormExchange.h"

#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/StoredLotLoader.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/mainwindow/GridColumn.h"
#include "bidloader/mainwindow/main_Form.h"
#include "components/common/WorkerThread.h"
#include "support/MessageBoxScript.h"
#include "support/NamedChild.h"
#include "support/TestMain.h"

#include <QAction>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using testsupport::named;

class TestEditLotClient : public QObject {
    Q_OBJECT

    std::unique_ptr<ExchangeProgram> m_program;

    Tmain_Form& form() { return m_program->form(); }

    QVariant cell(const char* column)
    {
        return named<QTableView>(form(), "cxGrid1TableView1")
            ->model()
            ->index(0, named<GridColumn>(form(), column)->index())
            .data();
    }

    // The broker's client 501190 and its branch (7, which the client's stored lot names, unless told).
    void offerTheLotsClient(int branch)
    {
        auto& scenario = m_program->exchange().scenario();
        scenario.prependReply(QStringLiteral("IAppServerSOAP"), QStringLiteral("client_power_OP"),
            { { "return",
                QJsonArray { QJsonObject { { "CLIENT_NAME_SHORT", "ООО «Нива-Агро»" },
                    { "CLIENT_REGNUM", "501190001" }, { "is_virtual_client", 0 },
                    { "ID_CLIENT", 501190 } } } } });
        scenario.prependReply(QStringLiteral("IAppServerSOAP"), QStringLiteral("firm_branch_OP"),
            { { "return",
                QJsonArray { QJsonObject {
                    { "NAME_SHORT", "Филиал «Брестский»" }, { "id_firm_branch", branch } } } } });
    }

private slots:
    void init() { m_program = std::make_unique<ExchangeProgram>(); }

    void cleanup()
    {
        m_program.reset();
        QTRY_COMPARE(components::liveWorkerCount(), 0);
    }

    void headerTakesOverTheLotsClient_data()
    {
        QTest::addColumn<QString>("lot");
        QTest::addColumn<QVariant>("client");
        QTest::addColumn<QVariant>("regNumber");
        QTest::addColumn<QVariant>("branch");
        QTest::addColumn<bool>("clientColumnsShown");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("branchOffered");
        QTest::addColumn<int>("branchKept");

        QTest::newRow("a client's lot with a branch")
            << "910137" << QVariant(QStringLiteral("ООО «Нива-Агро»"))
            << QVariant(QStringLiteral("501190001")) << QVariant(QStringLiteral("Филиал «Брестский»")) << true
            << QStringList() << 7 << 7;
        // Never filled, the client and branch cells stay Null and their columns hidden.
        QTest::newRow("the firm's own lot, client and branch Null")
            << "910138" << QVariant() << QVariant() << QVariant() << false << QStringList() << 7 << 0;
        // No client number (empty text) is the firm's own lot; a broker chooses no branch of its own, so
        // the lot's branch is refused and its column withdrawn, the client's columns left hidden.
        QTest::newRow("the firm's own lot with a branch")
            << "900110" << QVariant() << QVariant() << QVariant() << false
            << QStringList { QStringLiteral("Заявка не моего клиента!") } << 7 << 0;
        // The client's branch list lacks the lot's branch: refused, its column withdrawn, the branch
        // kept all the same; the client is taken over.
        QTest::newRow("a client's lot with a branch the client lacks")
            << "910137" << QVariant(QStringLiteral("ООО «Нива-Агро»"))
            << QVariant(QStringLiteral("501190001")) << QVariant() << true
            << QStringList { QStringLiteral("Заявка не моего клиента!") } << 9 << 7;
    }

    void headerTakesOverTheLotsClient()
    {
        QFETCH(QString, lot);
        QFETCH(QVariant, client);
        QFETCH(QVariant, regNumber);
        QFETCH(QVariant, branch);
        QFETCH(bool, clientColumnsShown);
        QFETCH(QStringList, messages);
        QFETCH(int, branchOffered);
        QFETCH(int, branchKept);
        m_program->connect();
        offerTheLotsClient(branchOffered);
        chooseSession(form(), 1235);
        named<QTabWidget>(form(), "cxPageControl1")->setCurrentIndex(Tmain_Form::PageEdit);
        chooseInList(named<DropDownCombo>(form(), "cbGoodsGroup"), QStringLiteral("Мясо и мясопродукты"));
        TUniForm* entry = form().bidEntryForms().getUniFormObj();
        QVERIFY(entry);
        const int narrow = named<QFrame>(form(), "cxGrid1")->minimumWidth();

        testsupport::MessageBoxScript script;
        for (int m = 0; m < messages.size(); ++m)
            script.answer(platform::MsgResult::Ok);
        QVERIFY(entry->storedLots().GetDBEditLot(lot, QString(), QStringLiteral("1"), QString()));

        QCOMPARE(script.texts(), messages);
        QCOMPARE(cell("ClientColumn"), client);
        QCOMPARE(cell("ClRegNumColumn"), regNumber);
        QCOMPARE(cell("FirmBranchColumn"), branch);
        QCOMPARE(named<GridColumn>(form(), "ClientColumn")->isVisible(), clientColumnsShown);
        QCOMPARE(named<GridColumn>(form(), "ClRegNumColumn")->isVisible(), clientColumnsShown);
        QCOMPARE(named<GridColumn>(form(), "FirmBranchColumn")->isVisible(), branch.isValid());
        QCOMPARE(form().session().clientColumnsShown(), clientColumnsShown);
        QVERIFY(!named<QAction>(form(), "client_show_TB")->isEnabled());
        QCOMPARE(form().session().vid_firm_branch.toInt(), branchKept);
        QCOMPARE(form().session().reg_number_client, regNumber.toString());
        // The grid fits the columns shown: wider with the client and branch, never wider without.
        const int width = named<QFrame>(form(), "cxGrid1")->minimumWidth();
        QVERIFY2(
            clientColumnsShown ? width > narrow : width <= narrow + 3, qPrintable(QString::number(width)));
    }

    // The exchange failing while the lot's client is taken over: the lot that was being loaded
    // leaves the form again, and the count of lots says so.
    void aFailedClientTakeoverTakesTheLotOut()
    {
        m_program->connect();
        chooseSession(form(), 1235);
        named<QTabWidget>(form(), "cxPageControl1")->setCurrentIndex(Tmain_Form::PageEdit);
        chooseInList(named<DropDownCombo>(form(), "cbGoodsGroup"), QStringLiteral("Мясо и мясопродукты"));
        TUniForm* entry = form().bidEntryForms().getUniFormObj();
        QVERIFY(entry);
        m_program->exchange().scenario().prependReply(QStringLiteral("IAppServerSOAP"),
            QStringLiteral("client_power_OP"),
            QJsonObject {
                { "once", true }, { "fault", QJsonObject { { "kind", "http" }, { "status", 503 } } } });
        bool failed = false;
        try {
            entry->storedLots().GetDBEditLot(
                QStringLiteral("910137"), QString(), QStringLiteral("1"), QString());
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(entry->model()->lotCount(), 0);
        QCOMPARE(named<QLabel>(form(), "lblBidsCounter")->text(), QStringLiteral("0"));
    }
};

HV_TEST_MAIN(TestEditLotClient)
#include "tst_editlotclient.moc"

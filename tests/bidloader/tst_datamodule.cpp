// The data module against the fake exchange over HTTP: every operation with the parameters the
// exchange received (names, order, types, directions, values) and the rows it read back; the tables
// of providers that other windows use; the finance-source list; the component settings; and the
// failures a provider or the channel can cause.
#include "support/TestMain.h"

#include "bidloader/datamodule/DataModProviders.h"
#include "bidloader/datamodule/data_Unit.h"
#include "components/login/ClientLogin.h"
#include "components/noticeboard/zkrMessageBoard.h"
#include "components/pathloader/zkrPathLoader.h"
#include "components/update/Novex.h"
#include "dataset/DataPacket.h"
#include "dataset/DataPacketValues.h"
#include "dataset/DataSetError.h"
#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "platform/Settings.h"
#include "soap/SoapError.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>

using dataset::ClientDataSet;
using dataset::DataType;
using dataset::ParamDirection;
using soap::SoapError;

namespace {

// Parameters as "name type direction[=value]" joined by "; ", values in their wire form.
QString paramsText(const QList<dataset::Param>& params)
{
    // The text keeps the order of the list, so comparing two such strings also compares the order
    // of the parameters.
    QStringList items;
    for (const dataset::Param& param : params) {
        QString item = param.name + u' ' + dataset::packet::typeName(param.type) + u' '
            + dataset::packet::directionName(param.direction);
        // A valid but empty value still gets its "=", an invalid one does not: "vIdSession string
        // in=" was sent empty, "vIdSession string in" was sent without a value. A value that has
        // no wire form shows as "?", which makes the comparison fail visibly.
        if (param.value.isValid())
            item += u'=' + dataset::packet::valueText(param.value, param.type).value_or(QStringLiteral("?"));
        items.append(item);
    }
    return items.join(QStringLiteral("; "));
}

// One operation of the data module: what it sends and what it must read back.
struct OperationCase {
    // Also names the test row, so it has to tell apart two cases of the same method.
    const char* name;
    std::function<QVariant(Tdata_Mod&)> run; // returns the output it reads, if any
    const char* provider;
    // AS_GetRecords when a dataset is opened, AS_Execute when only output parameters come back.
    const char* soapOperation;
    // Written in the format of paramsText(), with the values in wire form.
    const char* params;
    const char* dataSet; // empty for execute-only providers
    int rows;
    // Lists only the fields worth checking; an empty map checks none.
    QVariantMap firstRow;
    // Left invalid when the operation returns nothing through its arguments, and operation() then
    // skips the comparison.
    QVariant output;
};

// The test rows carry an index into this list, so it must be the same in operation_data() and
// operation(). The static local is built once, on first use.
const QList<OperationCase>& operationCases()
{
    static const QList<OperationCase> cases = {
        { "GetSessionsData",
            [](Tdata_Mod& m) {
                m.GetSessionsData(QString());
                return QVariant();
            },
            "sessions_OP", "AS_GetRecords", "vFromOff string in=; vIdSession string in=; vpCursor cursor out",
            "sessions_CDS", 3,
            { { "id_session", 1234 }, { "id_type_market", 0 }, { "id_session_stage", 10 },
                { "time_begin", "21.12.2026 10:00" }, { "name_session_stage", "Открыт прием заявок" },
                { "IS_POSSIBILITY_ADDRESS_DEALS", 0 }, { "price_step", 0.5 },
                { "name_session", "Зерно и продукты его переработки" }, { "id_session_type", 1 } },
            {} },
        { "GetArchSessionsData in stage 32",
            [](Tdata_Mod& m) {
                // Uses the provider of GetSessionsData but fills arch_sess_CDS, so both session
                // lists can be open at the same time.
                m.GetArchSessionsData(QStringLiteral("YES"), QStringLiteral("1235"));
                return QVariant();
            },
            "sessions_OP", "AS_GetRecords",
            "vFromOff string in=YES; vIdSession string in=1235; vpCursor cursor out", "arch_sess_CDS", 1,
            { { "id_session", 1180 }, { "id_session_type", 1 }, { "time_begin", "14.12.2026 10:00" } }, {} },
        { "GetArchSessionsData without session",
            [](Tdata_Mod& m) {
                m.GetArchSessionsData(QStringLiteral("YES"), QString());
                return QVariant();
            },
            "sessions_OP", "AS_GetRecords",
            "vFromOff string in=YES; vIdSession string in=; vpCursor cursor out", "arch_sess_CDS", 1,
            { { "id_session", 1180 } }, {} },
        { "GetGetClientPowerData",
            [](Tdata_Mod& m) {
                // The second argument goes out under the parameter name id_session.
                m.GetGetClientPowerData(77, 2);
                return QVariant();
            },
            "client_power_OP", "AS_GetRecords", "id_trader i4 in=77; id_session i4 in=2; vpCursor cursor out",
            "client_power_CDS", 5,
            { { "CLIENT_NAME_SHORT", "ООО «Нива-Агро»" }, { "CLIENT_REGNUM", "501190123" },
                { "is_virtual_client", 0 }, { "ID_CLIENT", 501 } },
            {} },
        { "GetBidTemplateParams",
            [](Tdata_Mod& m) {
                m.GetBidTemplateParams(6, 0);
                return QVariant();
            },
            "odpUniTemplate", "AS_GetRecords",
            "id_bid_type i4 in=6; id_type_market i4 in=0; vpCursor cursor out", "cdsUniTemplate", 8,
            { { "field_number", 1 }, { "name", "CHECK" }, { "editor_type", 5 } }, {} },
        { "GetFirmBranchData",
            [](Tdata_Mod& m) {
                // Client 501 is the one in the first row that GetGetClientPowerData reads.
                m.GetFirmBranchData(77, 2, 501);
                return QVariant();
            },
            "firm_branch_OP", "AS_GetRecords",
            "id_trader i4 in=77; id_firm i4 in=2; id_firm_client i4 in=501; vpCursor cursor out",
            "firm_branch_CDS", 2, { { "NAME_SHORT", "Филиал «Гродненский»" }, { "id_firm_branch", 7101 } },
            {} },
        { "GetUslOplMoment",
            [](Tdata_Mod& m) {
                // Percent and volume travel as strings, although the IDs around them are integers.
                m.GetUslOplMoment(6, QStringLiteral("1"), QStringLiteral("2"), 0);
                return QVariant();
            },
            "usl_opl_moment_OP", "AS_GetRecords",
            "viIdBidType i4 in=6; vsPercent string in=1; vsVolume string in=2; viIdPrep i4 in=0; vpCursor "
            "cursor out",
            "usl_opl_moment_CDS", 4, { { "id_moment", 1 }, { "moment", "с даты регистрации сделки" } }, {} },
        { "GetUslOplDelayMoment",
            [](Tdata_Mod& m) {
                // Shares its provider with GetUslOplMoment but has its own dataset, so reading one
                // list does not replace the other.
                m.GetUslOplDelayMoment(6, QStringLiteral("2"), QStringLiteral("1"), 1);
                return QVariant();
            },
            "usl_opl_moment_OP", "AS_GetRecords",
            "viIdBidType i4 in=6; vsPercent string in=2; vsVolume string in=1; viIdPrep i4 in=1; vpCursor "
            "cursor out",
            "usl_opl_delay_moment_CDS", 2, { { "id_moment", 5 }, { "moment", "с даты поставки" } }, {} },
        { "GetUslOplFromDB",
            [](Tdata_Mod& m) {
                // The archive flag is the integer 1 here, while GetNameOkrb and getFirmsCargoData
                // send the string "YES". The expected row also separates a null (deferred_2) from
                // an empty string (prepayment_date).
                m.GetUslOplFromDB(900101, 1);
                return QVariant();
            },
            "get_usl_opl_db_OP", "AS_GetRecords",
            "viIdGood i4 in=900101; vFromOFF i4 in=1; vpCursor cursor out", "get_usl_opl_db_CDS", 1,
            { { "deliveries", 1 }, { "prepayment", 30 }, { "deferred_1", 70 }, { "deferred_2", QVariant() },
                { "prepayment_date", "" } },
            {} },
        { "GetTermData",
            [](Tdata_Mod& m) {
                // Delivery method 3 is the first one that GetDelivMethodData lists.
                m.GetTermData(3);
                return QVariant();
            },
            "term_OP", "AS_GetRecords", "viIdDelivMethod i4 in=3; vpCursor cursor out", "term_CDS", 2,
            { { "id_term", 20 } }, {} },
        { "GetDelivMethodData",
            [](Tdata_Mod& m) {
                m.GetDelivMethodData();
                return QVariant();
            },
            "opGetDelivMethod", "AS_GetRecords", "vpCursor cursor out", "GetDelivMethod_CDS", 4,
            { { "id_deliv_method", 3 }, { "name_deliv_method", "с даты поставки" } }, {} },
        { "GetNameOkrb",
            [](Tdata_Mod& m) {
                m.GetNameOkrb(900102, QStringLiteral("YES"));
                return QVariant();
            },
            "opGetNameOkrb", "AS_GetRecords",
            "viIdGood i4 in=900102; vsFromOff string in=YES; vpCursor cursor out", "cdsGetNameOkrb", 1,
            { { "name_okrb", "Ячмень" } }, {} },
        { "GetNsiSimple",
            [](Tdata_Mod& m) {
                // All four values go out as strings, numbers included, and the empty third one is
                // still sent as an empty value.
                m.GetNsiSimple(QStringLiteral("93"), QStringLiteral("6"), QString(), QStringLiteral("0"));
                return QVariant();
            },
            "opGetNsiSimple", "AS_GetRecords",
            "vsIdNsiDict string in=93; vsMainParam string in=6; vsAddParam string in=; vsIdTypeMarket string "
            "in=0; "
            "vpCursor cursor out",
            "cdsGetNsiSimple", 1, { { "name", "1" } }, {} },
        { "GetDelivStr",
            [](Tdata_Mod& m) {
                // The starting text differs from the expected answer, so a call that never wrote
                // its output would be noticed.
                QString text = QStringLiteral("before");
                m.GetDelivStr(text);
                return QVariant(text);
            },
            "get_deliv_str_OP", "AS_Execute", "vsDeliv string out", "", 0, {},
            QStringLiteral("Самовывоз со склада продавца") },
        { "getFirmsCargoData",
            [](Tdata_Mod& m) {
                m.getFirmsCargoData(900101, 77, QStringLiteral("YES"));
                return QVariant();
            },
            "opGetFirmsCargoData", "AS_GetRecords",
            "p_id_Good i4 in=900101; p_ID_TRADER i4 in=77; sFromOff string in=YES; p_Cursor cursor out",
            "getFirmsCargoData_CDS", 2,
            { { "ID_FIRM", 601 }, { "REG_NUMBER", "600123456" }, { "Cargo_value", 120.5 },
                { "ID_FINANCE", 1 }, { "Row_Num", 1 }, { "ID_DOCUM_INVENTORY", 3301 } },
            {} },
        { "getFirmsCargo",
            [](Tdata_Mod& m) {
                // The time of the session is dropped on the way: "22.12.2026 11:00" is sent as the
                // date 20261222.
                m.getFirmsCargo(2, 77, QStringLiteral("22.12.2026 11:00"));
                return QVariant();
            },
            "opGetFirmsCargo", "AS_GetRecords",
            "P_Id_FirmBroker i4 in=2; p_ID_TRADER i4 in=77; p_DATE_SESSION date in=20261222; p_Cursor cursor "
            "out",
            "getFirmsCargo_CDS", 4,
            { { "ID_FIRM_CLIENT", 601 }, { "CLIENT_NAME", "ОАО «Хлебозавод №1»" }, { "IS_AGENCY", 0 },
                { "IS_VISITOR", 0 }, { "Row_Num", 1 } },
            {} },
        { "getFirmsCargo with a date alone",
            [](Tdata_Mod& m) {
                // A date without a time is accepted too, and one-digit parts are padded:
                // "5.1.2027" is sent as 20270105. The rows are the same as above, so only their
                // number is checked.
                m.getFirmsCargo(2, 77, QStringLiteral("5.1.2027"));
                return QVariant();
            },
            "opGetFirmsCargo", "AS_GetRecords",
            "P_Id_FirmBroker i4 in=2; p_ID_TRADER i4 in=77; p_DATE_SESSION date in=20270105; p_Cursor cursor "
            "out",
            "getFirmsCargo_CDS", 4, {}, {} },
        { "GetDepositInfoBtnShow",
            [](Tdata_Mod& m) {
                // Starts at a value that neither case expects, so both 1 and 0 prove that the
                // output was written.
                int show = -5;
                m.GetDepositInfoBtnShow(1235, 77, 2, show);
                return QVariant(show);
            },
            "show_deposit_info_btn_OP", "AS_Execute",
            "viIdSession i4 in=1235; viIdTrader i4 in=77; viIdFirm i4 in=2; viShow i4 out", "", 0, {}, 1 },
        { "GetDepositInfoBtnShow hidden",
            [](Tdata_Mod& m) {
                int show = -5;
                // Session 1234 in place of 1235 is the only difference from the case above, and it
                // turns the answer to 0.
                m.GetDepositInfoBtnShow(1234, 77, 2, show);
                return QVariant(show);
            },
            "show_deposit_info_btn_OP", "AS_Execute",
            "viIdSession i4 in=1234; viIdTrader i4 in=77; viIdFirm i4 in=2; viShow i4 out", "", 0, {}, 0 },
    };
    return cases;
}

// The finance sources as "name=ID", in order.
QStringList financeRows(ClientDataSet& finance)
{
    // Reads by row number instead of stepping through the dataset, because getFinance() checks the
    // current row afterwards.
    QStringList rows;
    for (int row = 0; row < finance.recordCount(); ++row)
        rows.append(finance.valueAt(row, finance.fieldNo(u"NAME_FINANCE")).toString() + u'='
            + finance.valueAt(row, finance.fieldNo(u"ID_FINANCE")).toString());
    return rows;
}

} // namespace

// Each test starts from default settings, a reset exchange and a new data module, so the tests may
// run alone or in any order. They drive the module's methods and then look at both ends: the calls
// the exchange recorded and the state of the module's datasets.
class TestDataModule : public QObject {
    Q_OBJECT

    fakeexchange::ExchangeFixture m_fake { QStringLiteral("datamodule-test.json") };
    std::unique_ptr<Tdata_Mod> m_dataMod;

    // The last call the exchange received: its parameters in the order they came.
    QString lastParams(const QString& operation, const QString& provider)
    {
        const auto calls = m_fake->calls().entries();
        // Problems are returned as a text in angle brackets, so the caller's QCOMPARE fails and
        // prints what was received instead.
        if (calls.isEmpty())
            return QStringLiteral("<no call>");
        const fakeexchange::RecordedCall& call = calls.last();
        // All three have to match, or a call to another provider with similar parameters could
        // pass for the expected one.
        if (call.service != u"IAppServerSOAP" || call.operation != operation
            || call.params.value(QStringLiteral("ProviderName")).toString() != provider)
            return QStringLiteral("<%1 %2 %3>")
                .arg(call.service, call.operation,
                    call.params.value(QStringLiteral("ProviderName")).toString());
        // The exchange keeps the parameters as the data packet it was sent. Decoding that packet
        // shows what really went over the wire, not what the dataset holds.
        return paramsText(
            dataset::readDataPacket(call.params.value(QStringLiteral("Params")).toString().toUtf8()).params);
    }

    // Returns a copy of the caught error so that the caller can check its details. An exception of
    // another type passes through to the test framework.
    template<typename Error> Error expectError(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const Error& error) {
            return error;
        }
        // Ends the whole run, not just this test. As qFatal() does not return, the function needs
        // no value for this path.
        qFatal("the call did not fail as expected");
    }

private slots:
    void initTestCase() { m_fake.start(); }

    void init()
    {
        // Has to come before the data module is built, because its components take their values
        // from the settings at construction.
        platform::Settings::resetToDefaults();
        // Some tests count the recorded calls or expect none at all, so calls of an earlier test
        // must not remain.
        m_fake.reset();
        // Built anew so that open datasets, parameter values and a changed address do not pass
        // from one test to the next.
        m_dataMod = std::make_unique<Tdata_Mod>();
        // As the connect sequence does.
        m_dataMod->setLoaderAddress(m_fake->serviceUrl(QStringLiteral("Idorv_Loader")));
    }

    void cleanup() { m_dataMod.reset(); }

    // Each case gives two rows, one for plain and one for compressed answers.
    void operation_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("compressed");
        for (int i = 0; i < operationCases().size(); ++i) {
            // The name is passed as an argument to "%s", since addRow() takes a printf format and
            // would interpret a percent sign in it.
            QTest::addRow("%s", operationCases()[i].name) << i << false;
            QTest::addRow("%s compressed", operationCases()[i].name) << i << true;
        }
    }

    // Each operation sends its parameters in the stated order and reads the rows or outputs back,
    // whether the exchange compresses its answers or not.
    void operation()
    {
        QFETCH(int, index);
        QFETCH(bool, compressed);
        const OperationCase& c = operationCases()[index];
        // Set before the call, because it governs the answer to that call.
        m_fake->scenario().setCompress(compressed);

        const QVariant output = c.run(*m_dataMod);

        QCOMPARE(
            lastParams(QLatin1String(c.soapOperation), QLatin1String(c.provider)), QLatin1String(c.params));
        // Exactly one request per operation: a second one, such as a repeated open, would fail
        // here.
        QCOMPARE(m_fake->calls().entries().size(), 1);
        if (c.output.isValid())
            QCOMPARE(output, c.output);
        // An empty name starts with the terminating zero. Such a case was only executed and has no
        // dataset to check.
        if (*c.dataSet == 0)
            return;
        // Found by object name, so the datasets must be children of the data module and carry the
        // names used in the table.
        auto* data = m_dataMod->findChild<ClientDataSet*>(QLatin1String(c.dataSet));
        QVERIFY(data);
        QVERIFY(data->isActive());
        QCOMPARE(data->providerName(), QLatin1String(c.provider));
        QCOMPARE(data->recordCount(), c.rows);
        // Opening has to leave the dataset on its first row; the loop below relies on that, since
        // value() reads the current row.
        QCOMPARE(data->currentRow(), 0);
        for (auto it = c.firstRow.begin(); it != c.firstRow.end(); ++it)
            QCOMPARE(data->value(it.key()), *it);
    }

    // A second call starts from fresh parameters: nothing of the first call's values is left.
    void operationRecreatesItsParameters()
    {
        // The session is given as a number here and as a string in the cases above; the argument
        // accepts either.
        m_dataMod->GetArchSessionsData(QStringLiteral("YES"), 1235);
        // The two empty arguments differ on the wire: the null QString is sent as an empty string,
        // the invalid QVariant as no value at all.
        m_dataMod->GetArchSessionsData(QString(), QVariant());
        QCOMPARE(lastParams(QStringLiteral("AS_GetRecords"), QStringLiteral("sessions_OP")),
            QStringLiteral("vFromOff string in=; vIdSession string in; vpCursor cursor out"));
        // Without the filter all three sessions come back, where the filtered cases got one.
        QCOMPARE(m_dataMod->arch_sess_CDS->recordCount(), 3);
        // Still three after two calls: the parameters are replaced, not appended to the old ones.
        QCOMPARE(m_dataMod->arch_sess_CDS->params().count(), 3);
    }

    // The sessions the windows need: one in the stage of address deals, one of session type 4.
    void sessionsOfEveryKind()
    {
        m_dataMod->GetSessionsData(QString());
        ClientDataSet& sessions = *m_dataMod->sessions_CDS;
        // A successful locate() also moves to the row it found, and the value below is read from
        // there.
        QVERIFY(sessions.locate(u"id_session_stage", 32));
        QCOMPARE(
            sessions.value(u"name_session_stage").toString(), QStringLiteral("Открыт прием адресных заявок"));
        QVERIFY(sessions.locate(u"id_session_type", 4));
        // The price step of this session is null, so code that reads it has to allow for that.
        QVERIFY(sessions.isNull(u"price_step"));
    }

    // The date is parsed before anything is sent. Slashes instead of dots raise a DataSetError
    // that quotes the text, and the exchange sees no call.
    void badSessionDateSendsNothing()
    {
        const auto error = expectError<dataset::DataSetError>(
            [&] { m_dataMod->getFirmsCargo(2, 77, QStringLiteral("22/12/2026")); });
        QVERIFY(error.message().contains(QStringLiteral("'22/12/2026'")));
        QVERIFY(m_fake->calls().entries().isEmpty());
    }

    // The datasets of the other windows' requests: provider and parameters as the table gives them,
    // the stored ones ready to be set by position or by name.
    void storedParameters_data()
    {
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("params");
        // No "=" after the types: these parameters are declared but hold no value until a window
        // sets them.
        QTest::newRow("firm header") << "firm_name_CDS"
                                     << "firm_name_OP"
                                     << "id_firm i4 in; id_trader i4 in";
        QTest::newRow("agreements") << "cdsGetClientToBrokerAgreements"
                                    << "opGetClientToBrokerAgreements"
                                    << "reg_number string in; id_firm i4 in";
        // The one parameter here that comes with a stored value, so the dataset can be opened as
        // it is.
        QTest::newRow("view template") << "cdsUniViewTemplate"
                                       << "odpUniViewTemplate"
                                       << "one i4 in=0";
        // A provider without parameters gives an empty text.
        QTest::newRow("volumes") << "usl_opl_volms_CDS"
                                 << "usl_opl_volms_OP"
                                 << "";
        // Returns rows through the cursor and a string through the last parameter, so it has two
        // outputs.
        QTest::newRow("lot information")
            << "cdsGetVgDataTemplate"
            << "opGetVgDataTemplate"
            << "VNIDGOOD i4 in; VNIDSESSION i4 in; vsFromOff string in; VpCursor cursor "
               "out; VsRetStr string out";
        QTest::newRow("lot firms")
            << "cdsGetVgFirmData"
            << "odpGetVgFirmData"
            << "VNIDGOOD i4 in; VNIDSESSION i4 in; vsFromOff string in; VpCursor cursor out; "
               "VsRetStr string out";
        // The lot number is a string parameter here, while the two requests above take it as an
        // integer.
        QTest::newRow("lot for editing")
            << "cdsGetDBEditLot"
            << "odpGetDBEditLot"
            << "VSIDGOOD string in; VSADDGOOD string in; VSISMYLOT string in; VSFROMOFF "
               "string in; vpCursor cursor out; vsRetStr string out";
        // Has outputs but no cursor, so by the rule in everyProviderAnswers() it is executed and
        // not opened.
        QTest::newRow("lot deletion") << "cdsDelLot"
                                      << "odpDelLot"
                                      << "VNIDGOOD i4 in; VNIDGROUP i4 in; VNIDSEL i4 in; VSIDU string in; "
                                         "VSSESSIONKEY string in; VsRetStr string out; VNRET i4 out";
    }

    // Looks only at the state after construction; no request is sent.
    void storedParameters()
    {
        QFETCH(QString, dataSet);
        QFETCH(QString, provider);
        QFETCH(QString, params);
        auto* data = m_dataMod->findChild<ClientDataSet*>(dataSet);
        QVERIFY(data);
        QCOMPARE(data->providerName(), provider);
        // All these datasets go through the same connection, so a change to its address reaches
        // each of them.
        QCOMPARE(data->remoteServer(), &m_dataMod->SoapConnection1);
        // Copied into a QList because paramsText() takes one, while params() returns a collection
        // of its own type.
        QCOMPARE(paramsText(QList<dataset::Param>(data->params().begin(), data->params().end())), params);
    }

    void firmHeaderByPosition()
    {
        ClientDataSet& firm = *m_dataMod->firm_name_CDS;
        // Positions follow the stored order, id_firm and then id_trader. Swapping the two in the
        // provider table would send them the wrong way round without any error here.
        firm.params().setValue(0, 2);
        firm.params().setValue(1, 77);
        // Opening uses the stored parameters as they were set. The provider declares no cursor and
        // still returns rows.
        firm.open();
        QCOMPARE(lastParams(QStringLiteral("AS_GetRecords"), QStringLiteral("firm_name_OP")),
            QStringLiteral("id_firm i4 in=2; id_trader i4 in=77"));
        QCOMPARE(firm.value(u"reg_number").toString(), QStringLiteral("190000002"));
        QCOMPARE(firm.value(u"id_firm_type").toInt(), 2);
    }

    // Every provider of the table as the exchange declares it: a request with the table's
    // parameters is answered (a mismatch of name, type or direction would be a fault).
    void everyProviderAnswers_data()
    {
        // The rows come from the table itself, so a provider added there is tested without a
        // change here.
        QTest::addColumn<int>("index");
        for (int i = 0; i < datamod::providerTable().size(); ++i)
            QTest::addRow("%s", qPrintable(datamod::providerTable()[i].provider)) << i;
    }

    void everyProviderAnswers()
    {
        QFETCH(int, index);
        const datamod::ProviderSpec& provider = datamod::providerTable()[index];
        // A dataset of its own, so the module's stored parameters and open datasets play no part
        // in the result.
        ClientDataSet data;
        data.setRemoteServer(&m_dataMod->SoapConnection1);
        // Sets the provider's name along with its parameters, as the next check shows.
        datamod::recreateParams(data, provider);
        QCOMPARE(data.providerName(), provider.provider);
        // Providers with a cursor or without outputs return rows; the others are executed.
        const auto has = [&](auto predicate) {
            return std::any_of(provider.params.begin(), provider.params.end(), predicate);
        };
        // For example, firm_name_OP has inputs only and is opened; get_deliv_str_OP has one string
        // output and is executed; opGetVgDataTemplate has a cursor beside its string output and is
        // opened. A provider without parameters has no outputs either and is opened.
        const bool rows = has([](const auto& p) { return p.type == DataType::Cursor; })
            || !has([](const auto& p) { return p.direction == ParamDirection::Output; });
        // Taken before the call, so the comparison is with the parameters as they went out.
        const QString sent = paramsText(QList<dataset::Param>(data.params().begin(), data.params().end()));
        if (rows) {
            data.open();
            QVERIFY(data.isActive());
        } else {
            data.execute();
        }
        QCOMPARE(lastParams(rows ? QStringLiteral("AS_GetRecords") : QStringLiteral("AS_Execute"),
                     provider.provider),
            sent);
    }

    void getFinance_data()
    {
        // A flat list of alternating names and IDs. The size is passed separately and need not
        // agree with the length of the list.
        QTest::addColumn<QStringList>("array");
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("expected");
        // The two sources offered when the list names none.
        const QStringList defaults = { "Собственные средства=1", "Государственная закупка=8" };
        QTest::newRow("pairs") << QStringList { "Собственные средства", "1", "Государственная закупка", "8" }
                               << 4 << defaults;
        // Empty elements form no pair, so a size above 0 is not enough to avoid the defaults.
        QTest::newRow("only empty elements") << QStringList { "", "", "" } << 3 << defaults;
        QTest::newRow("empty list") << QStringList {} << 0 << defaults;
        // The size decides: a complete pair is ignored when it is 0.
        QTest::newRow("size 0 ignores the list") << QStringList { "Целевое", "5" } << 0 << defaults;
        // Empty elements are skipped one at a time where a name is expected. Here index 0 is
        // skipped, 1 and 2 make a pair, 3 and 4 are skipped, 5 and 6 make the second pair. Steps
        // of two from the start would pair an empty name with "Целевое".
        QTest::newRow("empty elements between pairs") << QStringList { "", "Целевое", "5", "", "",
            "Инвестиционное", "12", "" } << 8 << QStringList { "Целевое=5", "Инвестиционное=12" };
        QTest::newRow("source 17 is never offered") << QStringList { "Собственные средства", "1",
            "Бюджет адресный", "17", "Государственная закупка", "8" }
                                                    << 6 << defaults;
        // Every occurrence is left out, whatever name it carries.
        QTest::newRow("source 17 named twice") << QStringList { "Бюджет адресный", "17", "Целевое", "5",
            "Бюджет", "17" } << 6 << QStringList { "Целевое=5" };
        // The defaults stand in for a list without pairs, not for one that this rule has emptied.
        QTest::newRow("source 17 alone leaves the list empty")
            << QStringList { "Бюджет адресный", "17" } << 2 << QStringList {};
        // Two of the four elements are walked, which is exactly the first pair.
        QTest::newRow("size cuts the walk")
            << QStringList { "Целевое", "5", "Инвестиционное", "12" } << 2 << QStringList { "Целевое=5" };
        // The size limits where a name may start, not where its ID is read: the name is at 0,
        // inside the size, and the ID at 1 is still taken.
        QTest::newRow("ID read past the size")
            << QStringList { "Целевое", "5" } << 1 << QStringList { "Целевое=5" };
        // The walk also ends with the list, so a size of 10 does not read beyond its two elements.
        QTest::newRow("size beyond the list")
            << QStringList { "Целевое", "5" } << 10 << QStringList { "Целевое=5" };
    }

    void getFinance()
    {
        QFETCH(QStringList, array);
        QFETCH(int, size);
        QFETCH(QStringList, expected);
        ClientDataSet& finance = *m_dataMod->cdsFinance;
        // The dataset stays closed until getFinance() fills it for the first time.
        QVERIFY(!finance.isActive());
        // A second call replaces what the first one left.
        m_dataMod->getFinance(2, { QStringLiteral("Прежний"), QStringLiteral("3") });
        // "Прежний" from the call above must not appear in any row's result, not even where the
        // expected list is empty.
        m_dataMod->getFinance(size, array);
        QCOMPARE(financeRows(finance), expected);
        // With rows the dataset stands on the first one; without rows there is no current row,
        // which is reported as -1.
        QCOMPARE(finance.currentRow(), expected.isEmpty() ? -1 : 0);
        QCOMPARE(finance.fieldDefs().at(0).size, 100);
    }

    void getFinanceRefusesABadId()
    {
        const auto error = expectError<dataset::DataSetError>([&] {
            m_dataMod->getFinance(2, { QStringLiteral("Целевое"), QStringLiteral("пять") });
        });
        QVERIFY(error.message().contains(QStringLiteral("'пять'")));
        // The name is the last element, so there is no ID to read. The missing ID counts as an
        // empty text and is refused like any other text that is not a number, which is why the
        // message quotes ''.
        const auto missing = expectError<dataset::DataSetError>(
            [&] { m_dataMod->getFinance(1, { QStringLiteral("Целевое") }); });
        QVERIFY(missing.message().contains(QStringLiteral("''")));
    }

    // The data module creates this dataset open and empty by itself, so rows can be added without
    // asking the exchange.
    void paymentTermsDataSetIsReadyAtStart()
    {
        const ClientDataSet& terms = *m_dataMod->usl_opl_db_CDS;
        QVERIFY(terms.isActive());
        QVERIFY(terms.isEmpty());
        QStringList names;
        for (const auto& field : terms.fields())
            names.append(field.name);
        // The order of the fields is part of the check, because fields can be reached by index, as
        // below.
        QCOMPARE(names.join(u','),
            QStringLiteral(
                "id_good,deliveries,prepayment,prepayment_term,prepayment_moment,prepayment_day,"
                "deferred_1,deferred_term_1,deferred_2,deferred_term_2,deferred_moment,deferred_day,"
                "prepayment_date,deferred_date,prepayment_term_type,deferred_term_type"));
        // Counted from 0, field 12 is prepayment_date. It is kept as text of up to 12 characters,
        // not as a date.
        QCOMPARE(terms.fields().at(12).type, DataType::String);
        QCOMPARE(terms.fields().at(12).size, 12);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        // Empty where the text is not checked.
        QTest::addColumn<QString>("message");
        using K = SoapError::Kind;
        // A SOAP fault also arrives with HTTP status 500. The kind is what separates it from the
        // bare HTTP 500 in the next row.
        QTest::newRow("SOAP fault") << QByteArray(
            R"({"fault": {"kind": "soapFault", "string": "ORA-01403: данные не найдены", "detail": "EOracleError"}})")
                                    << int(K::Fault) << 500 << QStringLiteral("ORA-01403: данные не найдены");
        QTest::newRow("HTTP 500") << QByteArray(R"({"fault": {"kind": "http", "status": 500}})")
                                  << int(K::Http) << 500 << QString();
        QTest::newRow("HTTP 404") << QByteArray(R"({"fault": {"kind": "http", "status": 404}})")
                                  << int(K::Http) << 404 << QString();
        // The connection breaks before any answer, so there is no HTTP status and it is reported
        // as 0.
        QTest::newRow("reset") << QByteArray(R"({"fault": {"kind": "reset"}})") << int(K::Reset) << 0
                               << QString::fromLatin1(soap::transportText::reset);
    }

    // A failing provider reaches the caller as the SOAP layer's error; the dataset stays closed.
    void failures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Both ways of calling are made to fail alike: one provider is opened, the other executed.
        // The failing replies are put in front so that they are used before the regular ones.
        for (const char* provider : { "client_power_OP", "show_deposit_info_btn_OP" })
            m_fake->scenario().prependReply(QStringLiteral("IAppServerSOAP"), QLatin1String(provider),
                QJsonDocument::fromJson(reply).object());

        const auto opened = expectError<SoapError>([&] { m_dataMod->GetGetClientPowerData(77, 2); });
        QCOMPARE(int(opened.kind()), kind);
        QCOMPARE(opened.httpStatus(), status);
        if (!message.isEmpty())
            QCOMPARE(opened.message(), message);
        // A failed open must not leave the dataset active, or a window would take it for an empty
        // list.
        QVERIFY(!m_dataMod->client_power_CDS->isActive());

        // Any value that the exchange would not return; it has to be unchanged after the failure,
        // so the output is written only when the call succeeds.
        int show = 7;
        const auto executed
            = expectError<SoapError>([&] { m_dataMod->GetDepositInfoBtnShow(1235, 77, 2, show); });
        QCOMPARE(int(executed.kind()), kind);
        QCOMPARE(show, 7);
    }

    void unreachableExchange()
    {
        // Changes the channel of the dataset connection itself. Nothing is expected to listen on
        // that port.
        m_dataMod->SoapConnection1.channel().setUrl(
            QUrl(QStringLiteral("http://127.0.0.1:1/soap/Idorv_Loader")));
        const auto error = expectError<SoapError>([&] { m_dataMod->GetDelivMethodData(); });
        // Connect means that no connection was made, as opposed to Reset, where an existing one
        // broke.
        QCOMPARE(error.kind(), SoapError::Kind::Connect);
    }

    // The bid-loading channel inflates compressed answers too.
    void loaderChannelInflates()
    {
        m_fake->scenario().setCompress(true);
        int result = 0;
        // Goes through loader(), not through a dataset, so it covers a path that the compressed
        // rows of operation() do not.
        const QStringList groups = m_dataMod->loader().GetNsiData1(0, 0, 1234, QStringLiteral("70"), result);
        QVERIFY(!groups.isEmpty());
        // The recorded service confirms that the call did not travel as an IAppServerSOAP request.
        QCOMPARE(m_fake->calls().entries().last().service, QStringLiteral("Idorv_Loader"));
    }

    // The four components of the connect sequence with the values the data module gives them.
    void componentSettings()
    {
        // Read from the settings, which init() has reset, so the test holds whatever the default
        // ID is.
        const QString softwareId = platform::Settings::string(platform::Setting::SoftwareID);
        QVERIFY(!softwareId.isEmpty());

        pathloader::TPathLoader* loader = m_dataMod->PathLoader1;
        // The public pointer and the named child must be one object, since code may reach the
        // component either way. The same is checked for the other three.
        QCOMPARE(loader, m_dataMod->findChild<pathloader::TPathLoader*>(QStringLiteral("PathLoader1")));
        // The trailing space belongs to this caption; the login component below has the same word
        // without it.
        QCOMPARE(loader->Caption(), QStringLiteral("Кварис "));
        QCOMPARE(loader->ConnectionDelay(), 3);
        QVERIFY(loader->AllowSetProxy());
        QCOMPARE(loader->SoftwareID(), softwareId);
        // The type is custom, yet the addresses are the component's own default pair.
        QCOMPARE(loader->PathLoaderURLType(), pathloader::TPathLoader::plCustom);
        QCOMPARE(loader->PathLoaderURL(), pathloader::TPathLoader::defaultLocatorUrls());
        QCOMPARE(loader->PathLoaderURL().size(), 2);
        QCOMPARE(loader->Language(), pathloader::TPathLoader::plRussian);

        update::TUpdateComp* check = m_dataMod->UpdateComp1;
        QCOMPARE(check, m_dataMod->findChild<update::TUpdateComp*>(QStringLiteral("UpdateComp1")));
        QCOMPARE(check->SoftwareID(), softwareId);
        QCOMPARE(check->Language(), update::TUpdateComp::ru);

        login::TClientLogin* signIn = m_dataMod->ClientLogin1;
        QCOMPARE(signIn, m_dataMod->findChild<login::TClientLogin*>(QStringLiteral("ClientLogin1")));
        QCOMPARE(signIn->Caption(), QStringLiteral("Кварис"));
        QCOMPARE(signIn->SoftwareID(), softwareId);

        noticeboard::TMessageBoard* board = m_dataMod->MessageBoard1;
        QCOMPARE(board, m_dataMod->findChild<noticeboard::TMessageBoard*>(QStringLiteral("MessageBoard1")));
        QCOMPARE(board->Caption(), QStringLiteral("Доска объявлений ЗОКР"));
        QCOMPARE(board->SoftwareID(), softwareId);
    }

    // Unlike the test above, it changes the settings first and then builds a module, to show that
    // the configured values win over the defaults.
    void componentSettingsFromConfiguration()
    {
        using platform::Setting;
        const QString softwareId = QStringLiteral("{00000000-1111-2222-3333-444444444444}");
        platform::Settings::set(Setting::SoftwareID, softwareId);
        platform::Settings::set(Setting::ComponentLanguage, QStringLiteral("en"));
        // This number selects no special type: the component ends up with plDefault and raises no
        // error.
        platform::Settings::set(Setting::PathLoaderURLType, 9);
        // Zero is a valid delay and must be kept, not taken for "not set" and replaced by the
        // default 3.
        platform::Settings::set(Setting::PathLoaderConnectionDelay, 0);
        // A local module is needed, because m_dataMod was built in init() and has already taken
        // the default values.
        Tdata_Mod dataMod;
        QCOMPARE(dataMod.PathLoader1->SoftwareID(), softwareId);
        QCOMPARE(dataMod.UpdateComp1->SoftwareID(), softwareId);
        QCOMPARE(dataMod.ClientLogin1->SoftwareID(), softwareId);
        QCOMPARE(dataMod.MessageBoard1->SoftwareID(), softwareId);
        // One language setting serves both components: "en" gives plEnglish here and en in the
        // update component below.
        QCOMPARE(dataMod.PathLoader1->Language(), pathloader::TPathLoader::plEnglish);
        QCOMPARE(dataMod.PathLoader1->PathLoaderURLType(), pathloader::TPathLoader::plDefault);
        QCOMPARE(dataMod.PathLoader1->ConnectionDelay(), 0);
        QCOMPARE(dataMod.UpdateComp1->Language(), update::TUpdateComp::en);
    }
};

HV_TEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"

/*
 * Runs the data module's server queries and sets up its two local tables. The constructor makes
 * the connect components and the datasets, ties each server dataset to SoapConnection1, and has
 * both channels pass replies through inflateResponse. The query methods then share one path:
 * openWith or executeWith calls prepare, which resets the dataset's parameters and sets the inputs
 * by name, and the dataset is opened for rows or executed for output parameters. Results stay in
 * the member dataset until the next call for it replaces them. cdsFinance and usl_opl_db_CDS have
 * no server and hold their rows in memory.
 */
#include "bidloader/datamodule/data_Unit.h"

#include "bidloader/datamodule/DataModComponents.h"
#include "bidloader/datamodule/DataModProviders.h"
#include "dataset/DataSetError.h"
#include "platform/FormatSettings.h"
#include "soap/CompressHelper.h"

#include <limits>

namespace {

using datamod::Provider;
using datamod::providerSpec;
using dataset::ClientDataSet;
using dataset::DataSetError;
using dataset::DataType;

// The ID of the finance source that the bid-entry form never offers.
constexpr int hiddenFinanceId = 17;

void inflateResponse(QByteArray& body)
{
    InflateResponse(body);
}

// The parsed number can be wider than int, so its range is checked before the cast: 3000000000
// lies above the maximum of 2147483647 and throws, as unreadable text does.
int financeId(const QString& text)
{
    const auto number = platform::FormatSettings::textToInt(text);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        throw DataSetError(QStringLiteral("'%1' is not a valid integer value (finance source ID)").arg(text));
    return int(*number);
}

void appendFinance(ClientDataSet& finance, const QString& name, int id)
{
    finance.append();
    finance.setValue(u"NAME_FINANCE", name);
    finance.setValue(u"ID_FINANCE", id);
    finance.post();
}

} // namespace

// The components come from datamod's factories with this module as owner. Server datasets get
// their provider's parameters already here, so one that no method below opens, such as
// firm_name_CDS, has its parameters ready to be set by name. sessions_CDS and arch_sess_CDS share
// a provider, as do the two moment datasets, yet each keeps its own rows.
Tdata_Mod::Tdata_Mod(QObject* parent)
    : QObject(parent)
    , PathLoader1(datamod::createPathLoader(this))
    , UpdateComp1(datamod::createUpdateComp(this))
    , ClientLogin1(datamod::createClientLogin(this))
    , MessageBoard1(datamod::createMessageBoard(this))
    , sessions_CDS(serverDataSet(u"sessions_CDS", providerSpec(Provider::sessions)))
    , arch_sess_CDS(serverDataSet(u"arch_sess_CDS", providerSpec(Provider::sessions)))
    , client_power_CDS(serverDataSet(u"client_power_CDS", providerSpec(Provider::clientPower)))
    , cdsUniTemplate(serverDataSet(u"cdsUniTemplate", providerSpec(Provider::uniTemplate)))
    , firm_branch_CDS(serverDataSet(u"firm_branch_CDS", providerSpec(Provider::firmBranch)))
    , usl_opl_moment_CDS(serverDataSet(u"usl_opl_moment_CDS", providerSpec(Provider::uslOplMoment)))
    , usl_opl_delay_moment_CDS(
          serverDataSet(u"usl_opl_delay_moment_CDS", providerSpec(Provider::uslOplMoment)))
    , get_usl_opl_db_CDS(serverDataSet(u"get_usl_opl_db_CDS", providerSpec(Provider::uslOplFromDb)))
    , term_CDS(serverDataSet(u"term_CDS", providerSpec(Provider::term)))
    , GetDelivMethod_CDS(serverDataSet(u"GetDelivMethod_CDS", providerSpec(Provider::delivMethod)))
    , cdsGetNameOkrb(serverDataSet(u"cdsGetNameOkrb", providerSpec(Provider::nameOkrb)))
    , cdsGetNsiSimple(serverDataSet(u"cdsGetNsiSimple", providerSpec(Provider::nsiSimple)))
    , get_deliv_str_CDS(serverDataSet(u"get_deliv_str_CDS", providerSpec(Provider::delivStr)))
    , getFirmsCargoData_CDS(serverDataSet(u"getFirmsCargoData_CDS", providerSpec(Provider::firmsCargoData)))
    , getFirmsCargo_CDS(serverDataSet(u"getFirmsCargo_CDS", providerSpec(Provider::firmsCargo)))
    , show_deposit_info_btn_CDS(
          serverDataSet(u"show_deposit_info_btn_CDS", providerSpec(Provider::depositInfoBtnShow)))
    , firm_name_CDS(serverDataSet(u"firm_name_CDS", providerSpec(Provider::firmName)))
    , cdsGetClientToBrokerAgreements(
          serverDataSet(u"cdsGetClientToBrokerAgreements", providerSpec(Provider::clientToBrokerAgreements)))
    , cdsUniViewTemplate(serverDataSet(u"cdsUniViewTemplate", providerSpec(Provider::uniViewTemplate)))
    , usl_opl_volms_CDS(serverDataSet(u"usl_opl_volms_CDS", providerSpec(Provider::uslOplVolms)))
    , cdsGetVgDataTemplate(serverDataSet(u"cdsGetVgDataTemplate", providerSpec(Provider::vgDataTemplate)))
    , cdsGetVgFirmData(serverDataSet(u"cdsGetVgFirmData", providerSpec(Provider::vgFirmData)))
    , cdsGetDBEditLot(serverDataSet(u"cdsGetDBEditLot", providerSpec(Provider::dbEditLot)))
    , cdsDelLot(serverDataSet(u"cdsDelLot", providerSpec(Provider::delLot)))
    , cdsFinance(localDataSet(u"cdsFinance"))
    , usl_opl_db_CDS(localDataSet(u"usl_opl_db_CDS"))
{
    setObjectName(QStringLiteral("data_Mod"));
    // Both channels get the same hook, set before the constructor returns and so before a caller
    // can send a request.
    HTTPRIO1.setAfterReceive(inflateResponse);
    SoapConnection1.channel().setAfterReceive(inflateResponse);

    // The stored parameter of the view template is always 0.
    cdsUniViewTemplate->params().setValue(u"one", 0);

    // Only the fields are declared here; getFinance creates the dataset on its first call.
    cdsFinance->addFieldDef(QStringLiteral("NAME_FINANCE"), DataType::String, 100);
    cdsFinance->addFieldDef(QStringLiteral("ID_FINANCE"), DataType::Integer);

    // Payment terms of the lots being edited, keyed by the lot's local identifier; never sent.
    for (const char16_t* field : { u"id_good", u"deliveries", u"prepayment", u"prepayment_term",
             u"prepayment_moment", u"prepayment_day", u"deferred_1", u"deferred_term_1", u"deferred_2",
             u"deferred_term_2", u"deferred_moment", u"deferred_day" })
        usl_opl_db_CDS->addFieldDef(QString::fromUtf16(field), DataType::Integer);
    usl_opl_db_CDS->addFieldDef(QStringLiteral("prepayment_date"), DataType::String, 12);
    usl_opl_db_CDS->addFieldDef(QStringLiteral("deferred_date"), DataType::String, 12);
    usl_opl_db_CDS->addFieldDef(QStringLiteral("prepayment_term_type"), DataType::Integer);
    usl_opl_db_CDS->addFieldDef(QStringLiteral("deferred_term_type"), DataType::Integer);
    // Created at once and empty, so it can take rows as soon as the module exists.
    usl_opl_db_CDS->createDataSet();
}

Tdata_Mod::~Tdata_Mod() = default;

// Builds on localDataSet and adds the connection and the parameters. Nothing is requested yet; the
// server is first asked when the dataset is opened or executed.
ClientDataSet* Tdata_Mod::serverDataSet(const char16_t* name, const datamod::ProviderSpec& provider)
{
    ClientDataSet* dataSet = localDataSet(name);
    dataSet->setRemoteServer(&SoapConnection1);
    datamod::recreateParams(*dataSet, provider);
    return dataSet;
}

ClientDataSet* Tdata_Mod::localDataSet(const char16_t* name)
{
    auto* dataSet = new ClientDataSet(this);
    dataSet->setObjectName(QString::fromUtf16(name));
    return dataSet;
}

namespace {

using Inputs = QList<std::pair<const char16_t*, QVariant>>;

// Parameters are rebuilt for every call, so a value from an earlier query cannot carry over. Those
// not named in inputs, such as cursors, stay Null. Each name must be one the provider's row
// declares.
void prepare(ClientDataSet& dataSet, const datamod::ProviderSpec& provider, const Inputs& inputs)
{
    datamod::recreateParams(dataSet, provider);
    for (const auto& [name, value] : inputs)
        dataSet.params().setValue(QStringView(name), value);
}

} // namespace

void Tdata_Mod::openWith(ClientDataSet& dataSet, const datamod::ProviderSpec& provider, const Inputs& inputs)
{
    prepare(dataSet, provider, inputs);
    dataSet.open();
}

// For providers that answer through output parameters, with no cursor to open; the caller reads
// them from params() afterwards.
void Tdata_Mod::executeWith(
    ClientDataSet& dataSet, const datamod::ProviderSpec& provider, const Inputs& inputs)
{
    prepare(dataSet, provider, inputs);
    dataSet.execute();
}

void Tdata_Mod::GetSessionsData(const QString& sFromOff)
{
    openWith(*sessions_CDS, providerSpec(Provider::sessions),
        { { u"vFromOff", sFromOff }, { u"vIdSession", QString() } });
}

void Tdata_Mod::GetArchSessionsData(const QString& sFromOff, const QVariant& vIdSession)
{
    openWith(*arch_sess_CDS, providerSpec(Provider::sessions),
        { { u"vFromOff", sFromOff }, { u"vIdSession", vIdSession } });
}

void Tdata_Mod::GetGetClientPowerData(int iIdTrader, int iSession)
{
    openWith(*client_power_CDS, providerSpec(Provider::clientPower),
        { { u"id_trader", iIdTrader }, { u"id_session", iSession } });
}

void Tdata_Mod::GetBidTemplateParams(int iIdBidType, int iIdTypeMarket)
{
    openWith(*cdsUniTemplate, providerSpec(Provider::uniTemplate),
        { { u"id_bid_type", iIdBidType }, { u"id_type_market", iIdTypeMarket } });
}

void Tdata_Mod::GetFirmBranchData(int id_trader, int id_firm, int id_firm_client)
{
    openWith(*firm_branch_CDS, providerSpec(Provider::firmBranch),
        { { u"id_trader", id_trader }, { u"id_firm", id_firm }, { u"id_firm_client", id_firm_client } });
}

void Tdata_Mod::GetUslOplMoment(
    int viIdZajav, const QString& vsPercent, const QString& vsVolume, int viIdPrep)
{
    openWith(*usl_opl_moment_CDS, providerSpec(Provider::uslOplMoment),
        { { u"viIdBidType", viIdZajav }, { u"vsPercent", vsPercent }, { u"vsVolume", vsVolume },
            { u"viIdPrep", viIdPrep } });
}

void Tdata_Mod::GetUslOplDelayMoment(
    int viIdZajav, const QString& vsPercent, const QString& vsVolume, int viIdPrep)
{
    openWith(*usl_opl_delay_moment_CDS, providerSpec(Provider::uslOplMoment),
        { { u"viIdBidType", viIdZajav }, { u"vsPercent", vsPercent }, { u"vsVolume", vsVolume },
            { u"viIdPrep", viIdPrep } });
}

void Tdata_Mod::GetUslOplFromDB(int viIdGood, int vFromOFF)
{
    openWith(*get_usl_opl_db_CDS, providerSpec(Provider::uslOplFromDb),
        { { u"viIdGood", viIdGood }, { u"vFromOFF", vFromOFF } });
}

void Tdata_Mod::GetDBEditLotData(
    const QString& sIdGood, const QString& sAddGood, const QString& sIsMyLot, const QString& sFromOff)
{
    // vsRetStr is declared as an output, yet gets an empty text here, so it is not left Null when
    // the request is made.
    openWith(*cdsGetDBEditLot, providerSpec(Provider::dbEditLot),
        { { u"VSIDGOOD", sIdGood }, { u"VSADDGOOD", sAddGood }, { u"VSISMYLOT", sIsMyLot },
            { u"VSFROMOFF", sFromOff }, { u"vsRetStr", QString() } });
}

void Tdata_Mod::GetTermData(int viIdDelivMethod)
{
    openWith(*term_CDS, providerSpec(Provider::term), { { u"viIdDelivMethod", viIdDelivMethod } });
}

void Tdata_Mod::GetDelivMethodData()
{
    openWith(*GetDelivMethod_CDS, providerSpec(Provider::delivMethod), {});
}

void Tdata_Mod::GetNameOkrb(int iIdGood, const QString& sFromOff)
{
    openWith(*cdsGetNameOkrb, providerSpec(Provider::nameOkrb),
        { { u"viIdGood", iIdGood }, { u"vsFromOff", sFromOff } });
}

void Tdata_Mod::GetNsiSimple(const QString& vsIdNsiDict, const QString& vsMainParam,
    const QString& vsAddParam, const QString& vsIdTypeMarket)
{
    openWith(*cdsGetNsiSimple, providerSpec(Provider::nsiSimple),
        { { u"vsIdNsiDict", vsIdNsiDict }, { u"vsMainParam", vsMainParam }, { u"vsAddParam", vsAddParam },
            { u"vsIdTypeMarket", vsIdTypeMarket } });
}

// The text arrives in the output parameter vsDeliv; vsRetStr is assigned only after executeWith
// returns, so it keeps its old value if that throws.
void Tdata_Mod::GetDelivStr(QString& vsRetStr)
{
    executeWith(*get_deliv_str_CDS, providerSpec(Provider::delivStr), {});
    vsRetStr = get_deliv_str_CDS->params().value(u"vsDeliv").toString();
}

void Tdata_Mod::getFirmsCargoData(int vIdGood, int Id_trader, const QString& sFromOff)
{
    openWith(*getFirmsCargoData_CDS, providerSpec(Provider::firmsCargoData),
        { { u"p_id_Good", vIdGood }, { u"p_ID_TRADER", Id_trader }, { u"sFromOff", sFromOff } });
}

// The date text is read with the program's global format settings, not a fixed pattern, and only
// its date part is sent, since p_DATE_SESSION is declared as a Date.
void Tdata_Mod::getFirmsCargo(int Id_Firm, int Id_trader, const QString& Session_date)
{
    const QDateTime sessionDate = platform::FormatSettings::global().textToDateTime(Session_date);
    // Checked before openWith, so a bad date leaves the dataset with the rows of the last query.
    if (!sessionDate.isValid())
        throw DataSetError(QStringLiteral("'%1' is not a valid date and time").arg(Session_date));
    openWith(*getFirmsCargo_CDS, providerSpec(Provider::firmsCargo),
        { { u"P_Id_FirmBroker", Id_Firm }, { u"p_ID_TRADER", Id_trader },
            { u"p_DATE_SESSION", sessionDate.date() } });
}

void Tdata_Mod::GetDepositInfoBtnShow(
    int viIdSession, int viIdTrader, int viIdFirm, int& viDepositInfoBtnShow)
{
    executeWith(*show_deposit_info_btn_CDS, providerSpec(Provider::depositInfoBtnShow),
        { { u"viIdSession", viIdSession }, { u"viIdTrader", viIdTrader }, { u"viIdFirm", viIdFirm } });
    // The output value is converted with toInt, so a Null or non-numeric reply gives 0.
    viDepositInfoBtnShow = show_deposit_info_btn_CDS->params().value(u"viShow").toInt();
}

// Fills cdsFinance from a flat list of names and IDs in turn. With a count of 3 and the list A, 1,
// B, 2 the loop takes A with 1 at index 0 and B with 2 at index 2, since the ID is looked up in
// the list and not held to the count. An ID that financeId rejects throws, and rows added before
// it stay.
void Tdata_Mod::getFinance(int iArraySize, const QStringList& saArray)
{
    ClientDataSet& finance = *cdsFinance;
    if (finance.isActive())
        finance.emptyDataSet();
    else
        finance.createDataSet();

    // A count beyond the list walks the whole list; a name's ID is read even past the count, as
    // long as the list has it.
    const qsizetype count = std::min<qsizetype>(std::max(iArraySize, 0), saArray.size());
    for (qsizetype i = 0; i < count;) {
        // An empty name moves on by one entry, not by a pair, so in a list of an empty text, A and
        // 5 the name A is found at index 1.
        if (saArray[i].isEmpty()) {
            ++i;
            continue;
        }
        // value() returns an empty text when the name is the last entry, where indexing would run
        // past the end.
        appendFinance(finance, saArray[i], financeId(saArray.value(i + 1)));
        i += 2;
    }
    // Tested before the hidden source is removed: a list with nothing but source 17 counts as
    // filled and ends up without rows, not with these two.
    if (finance.isEmpty()) {
        appendFinance(finance, QStringLiteral("Собственные средства"), 1);
        appendFinance(finance, QStringLiteral("Государственная закупка"), 8);
    }
    // Every row of that source goes, should the list name it more than once.
    while (finance.locate(u"ID_FINANCE", hiddenFinanceId))
        finance.deleteRecord();
    // Leaves the dataset on its first row, as adding and locating have moved it.
    finance.first();
}

/*
 * Keeps the call signatures of the server's dataset providers in one table and applies them to
 * datasets. makeTable lists the rows, small helpers such as inString and cursor shorten their
 * parameters, and providerTable builds the list on first use and keeps it. providerSpec picks a
 * row by using the Provider value as an index, so the enumeration and the rows must stay in the
 * same order. recreateParams puts a row's names, types and directions into a dataset but opens
 * nothing and sets no values.
 */
#include "bidloader/datamodule/DataModProviders.h"

namespace datamod {
namespace {

using dataset::DataType;
using dataset::ParamDirection;

ParamSpec in(const char16_t* name, DataType type)
{
    return { QString::fromUtf16(name), type, ParamDirection::Input };
}

ParamSpec out(const char16_t* name, DataType type)
{
    return { QString::fromUtf16(name), type, ParamDirection::Output };
}

ParamSpec inString(const char16_t* name)
{
    return in(name, DataType::String);
}

ParamSpec inInteger(const char16_t* name)
{
    return in(name, DataType::Integer);
}

// A cursor is declared as an output parameter: the provider returns its rows through it.
ParamSpec cursor(const char16_t* name)
{
    return out(name, DataType::Cursor);
}

} // namespace

namespace {

// The parameters shared by the two lot-information providers of the bid views.
QList<ParamSpec> lotInfoParams()
{
    // Both rows take the identical list, so a change here alters the parameters of
    // opGetVgDataTemplate and odpGetVgFirmData together.
    return { inInteger(u"VNIDGOOD"), inInteger(u"VNIDSESSION"), inString(u"vsFromOff"), cursor(u"VpCursor"),
        out(u"VsRetStr", DataType::String) };
}

// The id is not kept in the finished table; it is there so that makeTable can check the row's
// position.
struct TableRow {
    Provider id;
    const char16_t* provider;
    QList<ParamSpec> params;
};

// Every provider with its parameters, in the order of Provider.
QList<ProviderSpec> makeTable()
{
    // Names and types go to the dataset as spelled here, and like-named parameters differ between
    // providers: vFromOff of sessions_OP is a string, vFromOFF of get_usl_opl_db_OP an integer.
    // Callers set values by these names, so renaming one means changing its callers too. A new
    // provider needs its row at the same position as its enumerator.
    const QList<TableRow> rows = {
        { Provider::sessions, u"sessions_OP",
            { inString(u"vFromOff"), inString(u"vIdSession"), cursor(u"vpCursor") } },
        { Provider::clientPower, u"client_power_OP",
            { inInteger(u"id_trader"), inInteger(u"id_session"), cursor(u"vpCursor") } },
        { Provider::uniTemplate, u"odpUniTemplate",
            { inInteger(u"id_bid_type"), inInteger(u"id_type_market"), cursor(u"vpCursor") } },
        { Provider::firmBranch, u"firm_branch_OP",
            { inInteger(u"id_trader"), inInteger(u"id_firm"), inInteger(u"id_firm_client"),
                cursor(u"vpCursor") } },
        { Provider::uslOplMoment, u"usl_opl_moment_OP",
            { inInteger(u"viIdBidType"), inString(u"vsPercent"), inString(u"vsVolume"),
                inInteger(u"viIdPrep"), cursor(u"vpCursor") } },
        { Provider::uslOplFromDb, u"get_usl_opl_db_OP",
            { inInteger(u"viIdGood"), inInteger(u"vFromOFF"), cursor(u"vpCursor") } },
        { Provider::term, u"term_OP", { inInteger(u"viIdDelivMethod"), cursor(u"vpCursor") } },
        { Provider::delivMethod, u"opGetDelivMethod", { cursor(u"vpCursor") } },
        { Provider::nameOkrb, u"opGetNameOkrb",
            { inInteger(u"viIdGood"), inString(u"vsFromOff"), cursor(u"vpCursor") } },
        { Provider::nsiSimple, u"opGetNsiSimple",
            { inString(u"vsIdNsiDict"), inString(u"vsMainParam"), inString(u"vsAddParam"),
                inString(u"vsIdTypeMarket"), cursor(u"vpCursor") } },
        { Provider::delivStr, u"get_deliv_str_OP", { out(u"vsDeliv", DataType::String) } },
        { Provider::firmsCargoData, u"opGetFirmsCargoData",
            { inInteger(u"p_id_Good"), inInteger(u"p_ID_TRADER"), inString(u"sFromOff"),
                cursor(u"p_Cursor") } },
        { Provider::firmsCargo, u"opGetFirmsCargo",
            { inInteger(u"P_Id_FirmBroker"), inInteger(u"p_ID_TRADER"), in(u"p_DATE_SESSION", DataType::Date),
                cursor(u"p_Cursor") } },
        { Provider::depositInfoBtnShow, u"show_deposit_info_btn_OP",
            { inInteger(u"viIdSession"), inInteger(u"viIdTrader"), inInteger(u"viIdFirm"),
                out(u"viShow", DataType::Integer) } },
        { Provider::firmName, u"firm_name_OP", { inInteger(u"id_firm"), inInteger(u"id_trader") } },
        { Provider::clientToBrokerAgreements, u"opGetClientToBrokerAgreements",
            { inString(u"reg_number"), inInteger(u"id_firm") } },
        { Provider::uniViewTemplate, u"odpUniViewTemplate", { inInteger(u"one") } },
        { Provider::uslOplVolms, u"usl_opl_volms_OP", {} },
        { Provider::vgDataTemplate, u"opGetVgDataTemplate", lotInfoParams() },
        { Provider::vgFirmData, u"odpGetVgFirmData", lotInfoParams() },
        { Provider::dbEditLot, u"odpGetDBEditLot",
            { inString(u"VSIDGOOD"), inString(u"VSADDGOOD"), inString(u"VSISMYLOT"), inString(u"VSFROMOFF"),
                cursor(u"vpCursor"), out(u"vsRetStr", DataType::String) } },
        { Provider::delLot, u"odpDelLot",
            { inInteger(u"VNIDGOOD"), inInteger(u"VNIDGROUP"), inInteger(u"VNIDSEL"), inString(u"VSIDU"),
                inString(u"VSSESSIONKEY"), out(u"VsRetStr", DataType::String),
                out(u"VNRET", DataType::Integer) } },
        { Provider::viewN, u"odpViewN",
            { inString(u"VSPARAMS"), inString(u"vsFromOff"), inInteger(u"VNFIRST"), inInteger(u"VNLAST"),
                cursor(u"VpCursor"), out(u"VsRetStr", DataType::String) } },
        { Provider::multySessions, u"get_multy_sessions_OP",
            { cursor(u"vpCursor"), inString(u"vsNameSession"), inInteger(u"viIdTypeSession") } },
        { Provider::nameGood, u"name_good_OP", { cursor(u"vpCursor"), inString(u"vsNameGood") } },
        { Provider::sessionsOfGood, u"get_sessions_OP", { cursor(u"vpCursor"), inString(u"vsNameGood") } },
        { Provider::depositInfo, u"opGetDepositInfo",
            { inInteger(u"viIdSession"), inInteger(u"viIdTrader"), inInteger(u"viIdFirm"),
                inString(u"vsIdNaprav"), out(u"vsDepositSumMin", DataType::String), cursor(u"vpCursor") } },
    };
    QList<ProviderSpec> table;
    // When a row is checked, the size of the table is the index it is about to get: firmsCargo is
    // number 12 and must come after twelve rows. Q_ASSERT does nothing where asserts are compiled
    // out, so there a misplaced row would hand out another provider's parameters.
    for (const TableRow& row : rows) {
        // The rows follow the enumeration, so a provider is found by its number.
        Q_ASSERT(int(row.id) == table.size());
        table.append({ QString::fromUtf16(row.provider), row.params });
    }
    return table;
}

} // namespace

const QList<ProviderSpec>& providerTable()
{
    // Built once, on the first call, and kept until the program ends, so references returned from
    // here and from providerSpec stay valid.
    static const QList<ProviderSpec> table = makeTable();
    return table;
}

const ProviderSpec& providerSpec(Provider provider)
{
    return providerTable().at(int(provider));
}

void recreateParams(dataset::ClientDataSet& dataSet, const ProviderSpec& provider)
{
    // Closed first, so that provider and parameters are not exchanged under open data.
    dataSet.close();
    dataSet.setProviderName(provider.provider);
    // Emptied before the loop adds, since the same dataset comes through here again on each query.
    dataSet.params().clear();
    for (const ParamSpec& param : provider.params)
        dataSet.params().create(param.name, param.type, param.direction);
}

} // namespace datamod

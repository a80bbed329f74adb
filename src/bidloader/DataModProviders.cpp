/*
 * Describes the calls to the server's dataset providers and applies such a description to a
 * dataset. Each accessor builds its ProviderSpec in a function-local static on the first call and
 * returns a reference to that one object, so callers can keep its address while the program runs.
 * recreateParams() copies the provider name and the parameters into a ClientDataSet; the caller
 * then sets the values by name, so a name or type changed here must also be changed where the
 * values are set.
 */
#include "bidloader/DataModProviders.h"

namespace datamod {
namespace {

using dataset::DataType;
using dataset::ParamDirection;

// The helpers below take UTF-16 literals; fromUtf16() is given no length, so the name must end in
// a null character.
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

// A result set counts as an output parameter of type Cursor, so it sits in the parameter list like
// the others and has a position there.
ParamSpec cursor(const char16_t* name)
{
    return out(name, DataType::Cursor);
}

// Takes the list by value and moves it into the spec, so the list built at the call isn't copied
// again.
ProviderSpec providerWith(const char16_t* provider, QList<ParamSpec> params)
{
    return { QString::fromUtf16(provider), std::move(params) };
}

} // namespace

namespace providers {

const ProviderSpec& sessions()
{
    // Initialised once, even when threads make the first call together; later calls only return
    // the reference. The session id is a String here but an Integer in clientPower().
    static const ProviderSpec s = providerWith(
        u"sessions_OP", { inString(u"vFromOff"), inString(u"vIdSession"), cursor(u"vpCursor") });
    return s;
}

const ProviderSpec& clientPower()
{
    static const ProviderSpec s = providerWith(
        u"client_power_OP", { inInteger(u"id_trader"), inInteger(u"id_session"), cursor(u"vpCursor") });
    return s;
}

const ProviderSpec& uniTemplate()
{
    static const ProviderSpec s = providerWith(
        u"odpUniTemplate", { inInteger(u"id_bid_type"), inInteger(u"id_type_market"), cursor(u"vpCursor") });
    return s;
}

const ProviderSpec& firmBranch()
{
    static const ProviderSpec s = providerWith(u"firm_branch_OP",
        { inInteger(u"id_trader"), inInteger(u"id_firm"), inInteger(u"id_firm_client"),
            cursor(u"vpCursor") });
    return s;
}

const ProviderSpec& uslOplMoment()
{
    // Percent and volume are passed as String, between two Integer ids.
    static const ProviderSpec s = providerWith(u"usl_opl_moment_OP",
        { inInteger(u"viIdBidType"), inString(u"vsPercent"), inString(u"vsVolume"), inInteger(u"viIdPrep"),
            cursor(u"vpCursor") });
    return s;
}

const ProviderSpec& uslOplFromDb()
{
    // vFromOFF is an Integer here, while the similarly named parameters of sessions() and
    // nameOkrb() are String.
    static const ProviderSpec s = providerWith(
        u"get_usl_opl_db_OP", { inInteger(u"viIdGood"), inInteger(u"vFromOFF"), cursor(u"vpCursor") });
    return s;
}

const ProviderSpec& term()
{
    static const ProviderSpec s
        = providerWith(u"term_OP", { inInteger(u"viIdDelivMethod"), cursor(u"vpCursor") });
    return s;
}

const ProviderSpec& delivMethod()
{
    static const ProviderSpec s = providerWith(u"opGetDelivMethod", { cursor(u"vpCursor") });
    return s;
}

const ProviderSpec& nameOkrb()
{
    static const ProviderSpec s = providerWith(
        u"opGetNameOkrb", { inInteger(u"viIdGood"), inString(u"vsFromOff"), cursor(u"vpCursor") });
    return s;
}

const ProviderSpec& nsiSimple()
{
    // Every input is a String, the market type id included, though uniTemplate() declares its own
    // as Integer.
    static const ProviderSpec s = providerWith(u"opGetNsiSimple",
        { inString(u"vsIdNsiDict"), inString(u"vsMainParam"), inString(u"vsAddParam"),
            inString(u"vsIdTypeMarket"), cursor(u"vpCursor") });
    return s;
}

const ProviderSpec& delivStr()
{
    // No cursor: the answer comes back in a single String output.
    static const ProviderSpec s = providerWith(u"get_deliv_str_OP", { out(u"vsDeliv", DataType::String) });
    return s;
}

const ProviderSpec& firmsCargoData()
{
    static const ProviderSpec s = providerWith(u"opGetFirmsCargoData",
        { inInteger(u"p_id_Good"), inInteger(u"p_ID_TRADER"), inString(u"sFromOff"), cursor(u"p_Cursor") });
    return s;
}

const ProviderSpec& firmsCargo()
{
    // The session is given by a Date instead of an id, hence in() with an explicit type.
    static const ProviderSpec s = providerWith(u"opGetFirmsCargo",
        { inInteger(u"P_Id_FirmBroker"), inInteger(u"p_ID_TRADER"), in(u"p_DATE_SESSION", DataType::Date),
            cursor(u"p_Cursor") });
    return s;
}

const ProviderSpec& depositInfoBtnShow()
{
    // The answer is one Integer output, with no cursor declared.
    static const ProviderSpec s = providerWith(u"show_deposit_info_btn_OP",
        { inInteger(u"viIdSession"), inInteger(u"viIdTrader"), inInteger(u"viIdFirm"),
            out(u"viShow", DataType::Integer) });
    return s;
}

const ProviderSpec& firmName()
{
    static const ProviderSpec s
        = providerWith(u"firm_name_OP", { inInteger(u"id_firm"), inInteger(u"id_trader") });
    return s;
}

const ProviderSpec& clientToBrokerAgreements()
{
    static const ProviderSpec s
        = providerWith(u"opGetClientToBrokerAgreements", { inString(u"reg_number"), inInteger(u"id_firm") });
    return s;
}

const ProviderSpec& uniViewTemplate()
{
    static const ProviderSpec s = providerWith(u"odpUniViewTemplate", { inInteger(u"one") });
    return s;
}

const ProviderSpec& uslOplVolms()
{
    // With an empty list, recreateParams() leaves the dataset without parameters.
    static const ProviderSpec s = providerWith(u"usl_opl_volms_OP", {});
    return s;
}

namespace {

// The parameters shared by the two lot-information providers of the bid views.
ProviderSpec lotInfoSpec(const char16_t* provider)
{
    // Returns a new spec on each call; the two accessors below each keep their own, differing only
    // in provider name.
    return providerWith(provider,
        { inInteger(u"VNIDGOOD"), inInteger(u"VNIDSESSION"), inString(u"vsFromOff"), cursor(u"VpCursor"),
            out(u"VsRetStr", DataType::String) });
}

} // namespace

const ProviderSpec& vgDataTemplate()
{
    static const ProviderSpec s = lotInfoSpec(u"opGetVgDataTemplate");
    return s;
}

const ProviderSpec& vgFirmData()
{
    static const ProviderSpec s = lotInfoSpec(u"odpGetVgFirmData");
    return s;
}

const ProviderSpec& dbEditLot()
{
    // The lot id is a String here, but an Integer in delLot() and lotInfoSpec().
    static const ProviderSpec s = providerWith(u"odpGetDBEditLot",
        { inString(u"VSIDGOOD"), inString(u"VSADDGOOD"), inString(u"VSISMYLOT"), inString(u"VSFROMOFF"),
            cursor(u"vpCursor"), out(u"vsRetStr", DataType::String) });
    return s;
}

const ProviderSpec& delLot()
{
    // Declares no cursor: the outcome is read from a String and an Integer output.
    static const ProviderSpec s = providerWith(u"odpDelLot",
        { inInteger(u"VNIDGOOD"), inInteger(u"VNIDGROUP"), inInteger(u"VNIDSEL"), inString(u"VSIDU"),
            inString(u"VSSESSIONKEY"), out(u"VsRetStr", DataType::String),
            out(u"VNRET", DataType::Integer) });
    return s;
}

const ProviderSpec& viewN()
{
    static const ProviderSpec s = providerWith(u"odpViewN",
        { inString(u"VSPARAMS"), inString(u"vsFromOff"), inInteger(u"VNFIRST"), inInteger(u"VNLAST"),
            cursor(u"VpCursor"), out(u"VsRetStr", DataType::String) });
    return s;
}

const ProviderSpec& multySessions()
{
    // The cursor comes first here and in the next two specs, ahead of the inputs; elsewhere it
    // follows them. Keep the order, since parameters are created in list order.
    static const ProviderSpec s = providerWith(u"get_multy_sessions_OP",
        { cursor(u"vpCursor"), inString(u"vsNameSession"), inInteger(u"viIdTypeSession") });
    return s;
}

const ProviderSpec& nameGood()
{
    static const ProviderSpec s
        = providerWith(u"name_good_OP", { cursor(u"vpCursor"), inString(u"vsNameGood") });
    return s;
}

const ProviderSpec& sessionsOfGood()
{
    static const ProviderSpec s
        = providerWith(u"get_sessions_OP", { cursor(u"vpCursor"), inString(u"vsNameGood") });
    return s;
}

const ProviderSpec& depositInfo()
{
    static const ProviderSpec s = providerWith(u"opGetDepositInfo",
        { inInteger(u"viIdSession"), inInteger(u"viIdTrader"), inInteger(u"viIdFirm"),
            inString(u"vsIdNaprav"), out(u"vsDepositSumMin", DataType::String), cursor(u"vpCursor") });
    return s;
}

const QList<const ProviderSpec*>& all()
{
    // Calling the accessors builds any spec not yet made, and the stored pointers stay valid
    // because they point to statics. The list is kept by hand: a new accessor must be added here
    // or checks that walk the table will miss it.
    static const QList<const ProviderSpec*> list = { &sessions(), &clientPower(), &uniTemplate(),
        &firmBranch(), &uslOplMoment(), &uslOplFromDb(), &term(), &delivMethod(), &nameOkrb(), &nsiSimple(),
        &delivStr(), &firmsCargoData(), &firmsCargo(), &depositInfoBtnShow(), &firmName(),
        &clientToBrokerAgreements(), &uniViewTemplate(), &uslOplVolms(), &vgDataTemplate(), &vgFirmData(),
        &dbEditLot(), &delLot(), &viewN(), &multySessions(), &nameGood(), &sessionsOfGood(), &depositInfo() };
    return list;
}

} // namespace providers

void recreateParams(dataset::ClientDataSet& dataSet, const ProviderSpec& provider)
{
    // Closing comes first, so the provider and parameters are not changed under an open dataset.
    // Clearing keeps the previous provider's parameters from staying ahead of the new ones. For
    // nameGood() the result is vpCursor, an output Cursor, then vsNameGood, an input String.
    // Values set before this call are lost, even when the provider is the same.
    dataSet.close();
    dataSet.setProviderName(provider.provider);
    dataSet.params().clear();
    for (const ParamSpec& param : provider.params)
        dataSet.params().create(param.name, param.type, param.direction);
}

} // namespace datamod

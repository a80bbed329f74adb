/*
 * Declares the wire contract of the bid-loading service as a table of operations, each with its
 * parts, its result type and an optional precheck. FakeExchange checks requests against this table
 * and types its answers by it. WriteLot and GetViewBidCountN have prechecks that may answer in
 * code; the other operations have none and rely on the scenario's scripted replies. For WriteLot
 * the session key is tested first, and only then is the lot itself judged.
 */
#include "LoaderService.h"

#include "LotWriteAnswers.h"
#include "Scenario.h"
#include "ViewAnswers.h"

namespace fakeexchange {

QString unknownSessionKeyText()
{
    return QStringLiteral("Сеанс работы не найден или завершен. Войдите в систему заново.");
}

namespace {

// Returns a reply only when the key is unknown; nothing means the caller may go on. A missing key
// is looked up as an empty string.
std::optional<Reply> refuseUnknownSessionKey(const QVariantMap& params, const Scenario& scenario)
{
    if (scenario.session(params.value(QStringLiteral("sSessionKey")).toString()))
        return std::nullopt;
    Reply refusal;
    // The refusal is a normal response with a false result and the reason in ErrorMes, not a SOAP
    // fault.
    refusal.result = false;
    refusal.out.insert(QStringLiteral("ErrorMes"), unknownSessionKeyText());
    // Set explicitly because FakeExchange sends back the client's own value for a var part that
    // the reply leaves out.
    refusal.out.insert(QStringLiteral("StrGZ"), QString());
    return refusal;
}

// A lot with a key the exchange issued is checked against the bids it holds.
std::optional<Reply> answerWriteLot(const QVariantMap& params, Scenario& scenario)
{
    // Because a refusal here settles the call, a scripted WriteLot reply is not reached with an
    // unknown key. With a known key, an empty result from answerLotWrite lets FakeExchange go on
    // to the scripted replies.
    if (auto refused = refuseUnknownSessionKey(params, scenario))
        return refused;
    return answerLotWrite(params, scenario);
}

ServiceSpec makeLoaderService()
{
    using W = WireType;
    using D = Direction;
    ServiceSpec s;
    s.name = QStringLiteral("Idorv_Loader");
    s.nameSpace = QStringLiteral("urn:dorv_LoaderIntf-Idorv_Loader");
    // Each entry gives the name, the parts in order, the result type and the precheck.
    // std::nullopt as the result type means that the operation answers through its var parts
    // alone. Code elsewhere looks parts up by these exact names, as the key check above does with
    // sSessionKey, so a rename has to be made in both places.
    s.operations = {
        { QStringLiteral("GetNsiData"),
            { { QStringLiteral("iFuncType"), W::Int }, { QStringLiteral("iStartId"), W::Int },
                { QStringLiteral("sParam"), W::String }, { QStringLiteral("iRezult"), W::Int, D::Var } },
            W::StringArray, {} },
        { QStringLiteral("GetNsiData1"),
            { { QStringLiteral("iFuncType"), W::Int }, { QStringLiteral("iIdTypeMarket"), W::Int },
                { QStringLiteral("iStartId"), W::Int }, { QStringLiteral("sParam"), W::String },
                { QStringLiteral("iRezult"), W::Int, D::Var } },
            W::StringArray, {} },
        { QStringLiteral("GetNsiData2"),
            { { QStringLiteral("iBidType"), W::Int }, { QStringLiteral("iFuncType"), W::Int },
                { QStringLiteral("iIdTypeMarket"), W::Int }, { QStringLiteral("iStartId"), W::Int },
                { QStringLiteral("sParam"), W::String }, { QStringLiteral("iGoodSize"), W::Int },
                { QStringLiteral("DataArr"), W::StringArray },
                { QStringLiteral("sRezult"), W::String, D::Var } },
            W::StringArray, {} },
        { QStringLiteral("WriteLot"),
            { { QStringLiteral("iBidType"), W::Int }, { QStringLiteral("iIdTypeMarket"), W::Int },
                { QStringLiteral("iGoodSize"), W::Int }, { QStringLiteral("iGoodsNumber"), W::Int },
                { QStringLiteral("DataArr"), W::StringArray },
                { QStringLiteral("usl_post_arr"), W::StringArray },
                { QStringLiteral("cargo_arr"), W::StringArray }, { QStringLiteral("sSessionKey"), W::String },
                { QStringLiteral("ErrorMes"), W::String, D::Var },
                { QStringLiteral("StrGZ"), W::String, D::Var } },
            W::Boolean, answerWriteLot },
        { QStringLiteral("GetViewBidCount"),
            { { QStringLiteral("sParams"), W::String }, { QStringLiteral("iCount"), W::Int, D::Var },
                { QStringLiteral("vsRetStr"), W::String, D::Var } },
            std::nullopt, {} },
        { QStringLiteral("GetViewBidCountN"),
            { { QStringLiteral("sParams"), W::String }, { QStringLiteral("sFromOff"), W::String },
                { QStringLiteral("iCount"), W::Int, D::Var },
                { QStringLiteral("vsRetStr"), W::String, D::Var } },
            std::nullopt, answerViewCount },
        { QStringLiteral("getPriceQuota"),
            { { QStringLiteral("str_arr"), W::StringArray },
                { QStringLiteral("vfIndicative"), W::Double, D::Var },
                { QStringLiteral("vfQuota"), W::Double, D::Var },
                { QStringLiteral("viIsBaseGood"), W::Int, D::Var },
                { QStringLiteral("viResult"), W::Int, D::Var },
                { QStringLiteral("ErrMes"), W::String, D::Var } },
            std::nullopt, {} },
    };
    return s;
}

} // namespace

const ServiceSpec& loaderService()
{
    // Built once, on first use. FakeExchange compares the address of this object to recognise the
    // service, so every call has to return the same one.
    static const ServiceSpec service = makeLoaderService();
    return service;
}

} // namespace fakeexchange

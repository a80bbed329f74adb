#include "LoaderService.h"

#include "Scenario.h"
#include "ViewAnswers.h"

namespace fakeexchange {

QString unknownSessionKeyText()
{
    return QStringLiteral("Сеанс работы не найден или завершен. Войдите в систему заново.");
}

namespace {

std::optional<Reply> refuseUnknownSessionKey(const QVariantMap& params, const Scenario& scenario)
{
    if (scenario.session(params.value(QStringLiteral("sSessionKey")).toString()))
        return std::nullopt;
    Reply refusal;
    refusal.result = false;
    refusal.out.insert(QStringLiteral("ErrorMes"), unknownSessionKeyText());
    refusal.out.insert(QStringLiteral("StrGZ"), QString());
    return refusal;
}

ServiceSpec makeLoaderService()
{
    using W = WireType;
    ServiceSpec s;
    s.name = QStringLiteral("Idorv_Loader");
    s.nameSpace = QStringLiteral("urn:dorv_LoaderIntf-Idorv_Loader");
    s.operations = {
        { QStringLiteral("GetNsiData"),
            { { QStringLiteral("iFuncType"), W::Int }, { QStringLiteral("iStartId"), W::Int },
                { QStringLiteral("sParam"), W::String }, { QStringLiteral("iRezult"), W::Int, true } },
            W::StringArray, {} },
        { QStringLiteral("GetNsiData1"),
            { { QStringLiteral("iFuncType"), W::Int }, { QStringLiteral("iIdTypeMarket"), W::Int },
                { QStringLiteral("iStartId"), W::Int }, { QStringLiteral("sParam"), W::String },
                { QStringLiteral("iRezult"), W::Int, true } },
            W::StringArray, {} },
        { QStringLiteral("GetNsiData2"),
            { { QStringLiteral("iBidType"), W::Int }, { QStringLiteral("iFuncType"), W::Int },
                { QStringLiteral("iIdTypeMarket"), W::Int }, { QStringLiteral("iStartId"), W::Int },
                { QStringLiteral("sParam"), W::String }, { QStringLiteral("iGoodSize"), W::Int },
                { QStringLiteral("DataArr"), W::StringArray },
                { QStringLiteral("sRezult"), W::String, true } },
            W::StringArray, {} },
        { QStringLiteral("WriteLot"),
            { { QStringLiteral("iBidType"), W::Int }, { QStringLiteral("iIdTypeMarket"), W::Int },
                { QStringLiteral("iGoodSize"), W::Int }, { QStringLiteral("iGoodsNumber"), W::Int },
                { QStringLiteral("DataArr"), W::StringArray },
                { QStringLiteral("usl_post_arr"), W::StringArray },
                { QStringLiteral("cargo_arr"), W::StringArray }, { QStringLiteral("sSessionKey"), W::String },
                { QStringLiteral("ErrorMes"), W::String, true },
                { QStringLiteral("StrGZ"), W::String, true } },
            W::Boolean, refuseUnknownSessionKey },
        { QStringLiteral("GetViewBidCount"),
            { { QStringLiteral("sParams"), W::String }, { QStringLiteral("iCount"), W::Int, true },
                { QStringLiteral("vsRetStr"), W::String, true } },
            std::nullopt, {} },
        { QStringLiteral("GetViewBidCountN"),
            { { QStringLiteral("sParams"), W::String }, { QStringLiteral("sFromOff"), W::String },
                { QStringLiteral("iCount"), W::Int, true }, { QStringLiteral("vsRetStr"), W::String, true } },
            std::nullopt, answerViewCount },
        { QStringLiteral("getPriceQuota"),
            { { QStringLiteral("str_arr"), W::StringArray },
                { QStringLiteral("vfIndicative"), W::Double, true },
                { QStringLiteral("vfQuota"), W::Double, true },
                { QStringLiteral("viIsBaseGood"), W::Int, true },
                { QStringLiteral("viResult"), W::Int, true }, { QStringLiteral("ErrMes"), W::String, true } },
            std::nullopt, {} },
    };
    return s;
}

} // namespace

const ServiceSpec& loaderService()
{
    static const ServiceSpec service = makeLoaderService();
    return service;
}

} // namespace fakeexchange

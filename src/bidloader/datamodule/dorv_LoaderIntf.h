#pragma once

#include <QString>
#include <QStringList>

namespace soap {
class SoapChannel;
}

// The exchange's bid-loading service "Idorv_Loader" (SOAP 1.1, RPC style, SOAP encoding) at
// "<base path>/soap/Idorv_Loader". Each operation blocks until the exchange answers; failures of the
// channel or the server arrive as soap::SoapError. A var parameter is sent with its current value
// and replaced by the value the exchange sends back (kept when the answer has no such part).
class Idorv_Loader {
public:
    static const QString nameSpace;

    explicit Idorv_Loader(soap::SoapChannel& channel)
        : m_channel(channel)
    {
    }

    QStringList GetNsiData(int iFuncType, int iStartId, const QString& sParam, int& iRezult);
    QStringList GetNsiData1(
        int iFuncType, int iIdTypeMarket, int iStartId, const QString& sParam, int& iRezult);
    QStringList GetNsiData2(int iBidType, int iFuncType, int iIdTypeMarket, int iStartId,
        const QString& sParam, int iGoodSize, const QStringList& DataArr, QString& sRezult);
    // Files a lot on the exchange: it goes at most once, and a SoapError after it went out whole
    // without an answer says that the outcome is unknown (the lot may be filed).
    bool WriteLot(int iBidType, int iIdTypeMarket, int iGoodSize, int iGoodsNumber,
        const QStringList& DataArr, const QStringList& usl_post_arr, const QStringList& cargo_arr,
        const QString& sSessionKey, QString& ErrorMes, QString& StrGZ);
    void GetViewBidCount(const QString& sParams, int& iCount, QString& vsRetStr);
    void GetViewBidCountN(const QString& sParams, const QString& sFromOff, int& iCount, QString& vsRetStr);
    void getPriceQuota(const QStringList& str_arr, double& vfIndicative, double& vfQuota, int& viIsBaseGood,
        int& viResult, QString& ErrMes);

private:
    soap::SoapChannel& m_channel;
};

/*
 * Turns each C++ call of the loader client into one named SOAP request and unpacks the answer.
 * Small helpers build the operation and its typed parts; every method lists its parts in the order
 * of its own parameters, var parameters included, and hands them to the channel. When the answer
 * is there, readBack copies the var parameters out of it, and the return value, where the
 * operation has one, is converted last. The client keeps nothing but a reference to the channel,
 * so the channel must outlive it.
 */
#include "bidloader/datamodule/dorv_LoaderIntf.h"

#include "soap/SoapChannel.h"
#include "soap/SoapEnvelopeWriter.h"

#include <type_traits>

using soap::SoapPart;
using soap::SoapValue;

// Set during static initialisation, so a static initialiser in another source file must not call
// the loader: the order between source files is not fixed.
const QString Idorv_Loader::nameSpace
    = soap::defaultInterfaceNamespace(QStringLiteral("dorv_LoaderIntf"), QStringLiteral("Idorv_Loader"));

namespace {

// Reads is the default, so an operation that alters something on the exchange has to pass Changes
// itself, as WriteLot does; forgetting it compiles without a warning.
soap::SoapOperation operation(const char* name, soap::CallEffect effect = soap::CallEffect::Reads)
{
    return { Idorv_Loader::nameSpace, QString::fromLatin1(name), effect };
}

// The name given here becomes the part name in the request, so spellings such as "iRezult" must
// stay as they are, and readBack must ask for the same one.
SoapPart intPart(const char* name, int value)
{
    return { QString::fromLatin1(name), SoapValue::fromInt(value) };
}

SoapPart stringPart(const char* name, const QString& value)
{
    return { QString::fromLatin1(name), SoapValue::fromString(value) };
}

SoapPart doublePart(const char* name, double value)
{
    return { QString::fromLatin1(name), SoapValue::fromDouble(value) };
}

SoapPart arrayPart(const char* name, const QStringList& value)
{
    return { QString::fromLatin1(name), SoapValue::fromStringList(value) };
}

// A var parameter takes the value the exchange sent back (xsi:nil reads as empty or 0); an answer
// without the part leaves it.
template<typename T> void readBack(const soap::SoapMessage& answer, const char* name, T& value)
{
    const QString partName = QString::fromLatin1(name);
    if (!answer.hasPart(partName))
        return;
    const SoapValue& part = answer.part(partName);
    // The branch is picked at compile time from the caller's variable, not from what the answer
    // holds. Everything except int and double goes through toString, so a var parameter of another
    // type needs its own branch here.
    if constexpr (std::is_same_v<T, int>)
        value = part.toInt();
    else if constexpr (std::is_same_v<T, double>)
        value = part.toDouble();
    else
        value = part.toString();
}

} // namespace

// iRezult goes out as well as in, so the caller must give it a value before the call. If the call
// throws, it keeps that value, because readBack is never reached.
QStringList Idorv_Loader::GetNsiData(int iFuncType, int iStartId, const QString& sParam, int& iRezult)
{
    const soap::SoapMessage answer = m_channel.call(operation("GetNsiData"),
        { intPart("iFuncType", iFuncType), intPart("iStartId", iStartId), stringPart("sParam", sParam),
            intPart("iRezult", iRezult) });
    readBack(answer, "iRezult", iRezult);
    return answer.returnValue().toStringList();
}

QStringList Idorv_Loader::GetNsiData1(
    int iFuncType, int iIdTypeMarket, int iStartId, const QString& sParam, int& iRezult)
{
    const soap::SoapMessage answer = m_channel.call(operation("GetNsiData1"),
        { intPart("iFuncType", iFuncType), intPart("iIdTypeMarket", iIdTypeMarket),
            intPart("iStartId", iStartId), stringPart("sParam", sParam), intPart("iRezult", iRezult) });
    readBack(answer, "iRezult", iRezult);
    return answer.returnValue().toStringList();
}

// Here the var parameter is text, so readBack takes its string branch. iGoodSize and DataArr
// travel as separate parts and are not compared here; the caller must keep them consistent.
QStringList Idorv_Loader::GetNsiData2(int iBidType, int iFuncType, int iIdTypeMarket, int iStartId,
    const QString& sParam, int iGoodSize, const QStringList& DataArr, QString& sRezult)
{
    const soap::SoapMessage answer = m_channel.call(operation("GetNsiData2"),
        { intPart("iBidType", iBidType), intPart("iFuncType", iFuncType),
            intPart("iIdTypeMarket", iIdTypeMarket), intPart("iStartId", iStartId),
            stringPart("sParam", sParam), intPart("iGoodSize", iGoodSize), arrayPart("DataArr", DataArr),
            stringPart("sRezult", sRezult) });
    readBack(answer, "sRezult", sRezult);
    return answer.returnValue().toStringList();
}

bool Idorv_Loader::WriteLot(int iBidType, int iIdTypeMarket, int iGoodSize, int iGoodsNumber,
    const QStringList& DataArr, const QStringList& usl_post_arr, const QStringList& cargo_arr,
    const QString& sSessionKey, QString& ErrorMes, QString& StrGZ)
{
    // Changes marks this as the one operation here that must not be treated as a repeatable read.
    const soap::SoapMessage answer = m_channel.call(operation("WriteLot", soap::CallEffect::Changes),
        { intPart("iBidType", iBidType), intPart("iIdTypeMarket", iIdTypeMarket),
            intPart("iGoodSize", iGoodSize), intPart("iGoodsNumber", iGoodsNumber),
            arrayPart("DataArr", DataArr), arrayPart("usl_post_arr", usl_post_arr),
            arrayPart("cargo_arr", cargo_arr), stringPart("sSessionKey", sSessionKey),
            stringPart("ErrorMes", ErrorMes), stringPart("StrGZ", StrGZ) });
    // Both texts are copied whatever the returned bool says, so the caller has them after a false
    // result too. Text left in them from an earlier call is sent along, and stays if the answer
    // lacks the part.
    readBack(answer, "ErrorMes", ErrorMes);
    readBack(answer, "StrGZ", StrGZ);
    return answer.returnValue().toBool();
}

// There is no return value to convert: the results come back through iCount and vsRetStr alone,
// and both must hold a value beforehand because they are sent too.
void Idorv_Loader::GetViewBidCount(const QString& sParams, int& iCount, QString& vsRetStr)
{
    const soap::SoapMessage answer = m_channel.call(operation("GetViewBidCount"),
        { stringPart("sParams", sParams), intPart("iCount", iCount), stringPart("vsRetStr", vsRetStr) });
    readBack(answer, "iCount", iCount);
    readBack(answer, "vsRetStr", vsRetStr);
}

void Idorv_Loader::GetViewBidCountN(
    const QString& sParams, const QString& sFromOff, int& iCount, QString& vsRetStr)
{
    const soap::SoapMessage answer = m_channel.call(operation("GetViewBidCountN"),
        { stringPart("sParams", sParams), stringPart("sFromOff", sFromOff), intPart("iCount", iCount),
            stringPart("vsRetStr", vsRetStr) });
    readBack(answer, "iCount", iCount);
    readBack(answer, "vsRetStr", vsRetStr);
}

// All five results are var parameters, each copied on its own. One missing from the answer keeps
// the caller's number or text while the others change, so starting values should be chosen with
// that in mind.
void Idorv_Loader::getPriceQuota(const QStringList& str_arr, double& vfIndicative, double& vfQuota,
    int& viIsBaseGood, int& viResult, QString& ErrMes)
{
    const soap::SoapMessage answer = m_channel.call(operation("getPriceQuota"),
        { arrayPart("str_arr", str_arr), doublePart("vfIndicative", vfIndicative),
            doublePart("vfQuota", vfQuota), intPart("viIsBaseGood", viIsBaseGood),
            intPart("viResult", viResult), stringPart("ErrMes", ErrMes) });
    readBack(answer, "vfIndicative", vfIndicative);
    readBack(answer, "vfQuota", vfQuota);
    readBack(answer, "viIsBaseGood", viIsBaseGood);
    readBack(answer, "viResult", viResult);
    readBack(answer, "ErrMes", ErrMes);
}

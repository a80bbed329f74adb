#pragma once

#include "soap/SoapEnvelopeWriter.h"

#include <QFile>

// The bid-loading operation that the fixture "getnsidata2_request.xml" spells out, shared by the
// writer's tests and the channel's wire tests.
namespace soaptest {

inline soap::SoapOperation loaderOperation(const QString& name)
{
    return { soap::defaultInterfaceNamespace(
                 QStringLiteral("dorv_LoaderIntf"), QStringLiteral("Idorv_Loader")),
        name };
}

inline QList<soap::SoapPart> getNsiData2Parts()
{
    using soap::SoapValue;
    return { { QStringLiteral("iBidType"), SoapValue::fromInt(1) },
        { QStringLiteral("iFuncType"), SoapValue::fromInt(-2) },
        { QStringLiteral("iIdTypeMarket"), SoapValue::fromInt(3) },
        { QStringLiteral("iStartId"), SoapValue::fromInt(0) },
        { QStringLiteral("sParam"), SoapValue::fromString(QStringLiteral("Пшеница & <рожь> \"3\"")) },
        { QStringLiteral("iGoodSize"), SoapValue::fromInt(2) },
        { QStringLiteral("DataArr"),
            SoapValue::fromStringList({ QStringLiteral("a"), QStringLiteral("b\r\nc"), QString() }) },
        { QStringLiteral("sRezult"), SoapValue::fromString(QString()) } };
}

// A literal envelope of tests/data/soap; empty when missing, so the comparison shows what is wrong.
inline QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(HV_TEST_DATA_DIR "/soap/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace soaptest

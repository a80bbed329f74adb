/*
 * Locates test data under the directory compiled in as HV_EXCHANGE_DATA_DIR and reads envelope
 * files whole.
 */
#include "Fixtures.h"

#include <QFile>

namespace fakeexchange {

QString scenarioPath(const QString& name)
{
    return QStringLiteral(HV_EXCHANGE_DATA_DIR "/") + name;
}

QByteArray envelopeFixture(const QString& service, const QString& operation, const QString& kind)
{
    // For example, ILoginSRV, GetTempKey and "request" give "ILoginSRV/GetTempKey.request.xml".
    QFile file(scenarioPath(QStringLiteral("%1/%2.%3.xml").arg(service, operation, kind)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
    return file.readAll();
}

} // namespace fakeexchange

/*
 * Derives the dataset service's namespace through the SOAP layer's default for interfaces.
 */
#include "dataset/AppServerIntf.h"

#include "soap/SoapEnvelopeWriter.h"

namespace dataset::appserver {

QString nameSpace()
{
    return soap::defaultInterfaceNamespace(QStringLiteral("AppServerIntf"), QStringLiteral("IAppServerSOAP"));
}

} // namespace dataset::appserver

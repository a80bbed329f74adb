#pragma once

#include <QString>

// The dataset service "IAppServerSOAP" at the bid-loading service's address (docs/dataset-service.md):
// SOAP 1.1 RPC/encoded; parameters, records and output values travel as XML data packets in string
// parts.
namespace dataset::appserver {

// "urn:AppServerIntf-IAppServerSOAP": the interface registered without a namespace of its own.
QString nameSpace();

inline constexpr char16_t getRecordsOperation[] = u"AS_GetRecords";
inline constexpr char16_t executeOperation[] = u"AS_Execute";

// Part names of both operations.
inline constexpr char16_t providerNamePart[] = u"ProviderName";
inline constexpr char16_t paramsPart[] = u"Params";

} // namespace dataset::appserver

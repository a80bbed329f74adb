#pragma once

#include "ServiceContract.h"

namespace fakeexchange {

// The dataset service "IAppServerSOAP", reached at the bid-loading service's address and told apart
// by its namespace. Providers are declared in the scenario's "providers" (parameters and fields) and
// answered from "services.IAppServerSOAP.<provider>" (rows in "return", output values in "out").
// The parameters sent are checked by name, type and direction against the declaration; an unknown
// provider, a missing, unknown or mistyped parameter, or a provider without records asked for
// records is a SOAP fault, as the real server answers.
const ServiceSpec& dataSetService();

} // namespace fakeexchange

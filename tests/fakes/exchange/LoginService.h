#pragma once

#include "ServiceContract.h"

namespace fakeexchange {

// The sign-in service, reached at "/soap/ILoginSRV" and speaking the operations of "ILogin".
// LoginByPassword admits a user of the scenario's "accounts" whose password digest matches and
// grants the session key named there (trader, firm and role from "sessionKeys"); anyone else gets
// the SOAP fault of wrongPasswordText(). Scripted replies of LoginByPassword (faults, for instance)
// are tried first. GetServerDateTime, GetTempKey and LoginByElectronicSignature answer from the scenario.
const ServiceSpec& loginService();

QString wrongPasswordText();

} // namespace fakeexchange

// Reaches above and beside its layer, angle-bracketed; the include of the platform core is allowed.
#include <components/login/ClientLogin.h>
#include <platform/Error.h>
#include <soap/SoapChannel.h>

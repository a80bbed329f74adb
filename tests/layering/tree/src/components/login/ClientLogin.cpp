// Includes of its own header and of the platform core, which it links through the SOAP runtime.
#include <components/login/ClientLogin.h>
#include <platform/Error.h>

// A test program: uses any library it links.
#include "components/login/ClientLogin.h"
#include <soap/SoapChannel.h>

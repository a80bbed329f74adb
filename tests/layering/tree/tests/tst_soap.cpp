// A test program that includes, angle-bracketed, a library it does not link.
#include <components/login/ClientLogin.h>
#include <soap/SoapChannel.h>

// The fixture's sign-in component, above the SOAP runtime.
#pragma once
#include <soap/SoapChannel.h>

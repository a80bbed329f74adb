// The fixture's SOAP runtime, above the platform core.
#pragma once
#include <platform/Error.h>

// Includes of its own header (beside it, quoted) and of the platform core it links (quoted).
#include "SoapChannel.h"
#include "platform/Error.h"
#include <QString>
#include <vector>

#include "platform/FormatSettings.h"

namespace platform {

FormatSettings& FormatSettings::global()
{
    static FormatSettings settings;
    return settings;
}

void FormatSettings::installDefaults()
{
    global() = FormatSettings {};
}

} // namespace platform

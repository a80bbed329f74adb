#include "workbook/ReadLimits.h"

#include "platform/Settings.h"

namespace workbook {

ReadLimits ReadLimits::fromSettings(int columns)
{
    using platform::Setting;
    using platform::Settings;
    ReadLimits limits;
    limits.fileBytes = Settings::int64(Setting::WorkbookFileBound);
    limits.partBytes = Settings::int64(Setting::WorkbookPartBound);
    limits.rows = Settings::int64(Setting::WorkbookRowBound);
    limits.sharedStrings = Settings::int64(Setting::WorkbookStringBound);
    limits.columns = columns;
    return limits;
}

} // namespace workbook

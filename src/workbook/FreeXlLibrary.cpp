#include "workbook/FreeXlLibrary.h"

namespace workbook {

HV_LIBRARY_GET(FreeXlLibrary, "libfreexl.so.1", HV_FREEXL_FUNCTIONS)

} // namespace workbook

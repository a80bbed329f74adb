#include "workbook/MinizipLibrary.h"

namespace workbook {

HV_LIBRARY_GET(MinizipLibrary, "libminizip.so.1", HV_MINIZIP_FUNCTIONS)

} // namespace workbook

#include "workbook/MinizipLibrary.h"

namespace workbook {

const MinizipLibrary& MinizipLibrary::get()
{
    // A failed load is tried again on the next use (a static's initialiser that throws is rerun).
    static const MinizipLibrary table
        = HV_LIBRARY_LOAD(MinizipLibrary, "libminizip.so.1", HV_MINIZIP_FUNCTIONS);
    return table;
}

} // namespace workbook

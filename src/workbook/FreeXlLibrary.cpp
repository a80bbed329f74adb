#include "workbook/FreeXlLibrary.h"

namespace workbook {

const FreeXlLibrary& FreeXlLibrary::get()
{
    // A failed load is tried again on the next use (a static's initialiser that throws is rerun).
    static const FreeXlLibrary table = HV_LIBRARY_LOAD(FreeXlLibrary, "libfreexl.so.1", HV_FREEXL_FUNCTIONS);
    return table;
}

} // namespace workbook

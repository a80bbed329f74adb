#pragma once

#include "workbook/LibraryTable.h"

#include <freexl.h>

namespace workbook {

#define HV_FREEXL_FUNCTIONS(X)                                                                               \
    X(freexl_open)                                                                                           \
    X(freexl_close)                                                                                          \
    X(freexl_get_info)                                                                                       \
    X(freexl_select_active_worksheet)                                                                        \
    X(freexl_worksheet_dimensions)                                                                           \
    X(freexl_get_cell_value)

// The FreeXL functions that reading an .xls uses.
struct FreeXlLibrary {
    HV_FREEXL_FUNCTIONS(HV_LIBRARY_SLOT)

    // Opened on the first use; throws platform::Error naming the library when it cannot be.
    static const FreeXlLibrary& get();
};

} // namespace workbook

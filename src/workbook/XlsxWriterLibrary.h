/*
 * Gives the rest of the program its access to libxlsxwriter through one table, obtained with
 * get(), instead of direct calls. The library's header supplies the types and declarations, and a
 * single list of function names drives both the struct's members and the definition of get(), so
 * the two cannot drift apart.
 */
#pragma once

#include "workbook/LibraryTable.h"

#include <xlsxwriter.h>

namespace workbook {

// A function must be listed here before it can be called through the table. Each name has to match
// the library's own spelling.
#define HV_XLSXWRITER_FUNCTIONS(X)                                                                           \
    X(workbook_new_opt)                                                                                      \
    X(workbook_add_worksheet)                                                                                \
    X(workbook_add_format)                                                                                   \
    X(workbook_close)                                                                                        \
    X(lxw_workbook_free)                                                                                     \
    X(format_set_font_name)                                                                                  \
    X(format_set_font_size)                                                                                  \
    X(format_set_bold)                                                                                       \
    X(format_set_text_wrap)                                                                                  \
    X(format_set_num_format)                                                                                 \
    X(worksheet_write_string)                                                                                \
    X(lxw_strerror)

// The libxlsxwriter functions that writing an .xlsx uses.
struct XlsxWriterLibrary {
    // Expands to one entry per listed name, used as in xlsx.workbook_close(workbook).
    HV_XLSXWRITER_FUNCTIONS(HV_LIBRARY_SLOT)

    // Opened on the first use; throws platform::Error naming the library when it cannot be.
    static const XlsxWriterLibrary& get();
};

} // namespace workbook

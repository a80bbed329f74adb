#include "workbook/XlsxWriterLibrary.h"

namespace workbook {

const XlsxWriterLibrary& XlsxWriterLibrary::get()
{
    // A failed load is tried again on the next use (a static's initialiser that throws is rerun).
    static const XlsxWriterLibrary table
        = HV_LIBRARY_LOAD(XlsxWriterLibrary, "libxlsxwriter.so.4", HV_XLSXWRITER_FUNCTIONS);
    return table;
}

} // namespace workbook

/*
 * Defines XlsxWriterLibrary::get() for the listed functions and the library's name.
 */
#include "workbook/XlsxWriterLibrary.h"

namespace workbook {

HV_LIBRARY_GET(XlsxWriterLibrary, "libxlsxwriter.so.4", HV_XLSXWRITER_FUNCTIONS)

} // namespace workbook

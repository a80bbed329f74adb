#pragma once

#include "workbook/LibraryTable.h"

#include <minizip/unzip.h>

namespace workbook {

#define HV_MINIZIP_FUNCTIONS(X)                                                                              \
    X(unzOpen2_64)                                                                                           \
    X(unzClose)                                                                                              \
    X(unzGetGlobalInfo64)                                                                                    \
    X(unzGoToFirstFile)                                                                                      \
    X(unzGoToNextFile)                                                                                       \
    X(unzGetCurrentFileInfo64)                                                                               \
    X(unzGetFilePos64)                                                                                       \
    X(unzGoToFilePos64)                                                                                      \
    X(unzOpenCurrentFile)                                                                                    \
    X(unzReadCurrentFile)                                                                                    \
    X(unzCloseCurrentFile)

// The unzip functions of minizip that reading an .xlsx uses.
struct MinizipLibrary {
    HV_MINIZIP_FUNCTIONS(HV_LIBRARY_SLOT)

    // Opened on the first use; throws platform::Error naming the library when it cannot be.
    static const MinizipLibrary& get();
};

} // namespace workbook

#pragma once

#include "platform/LoadedLibrary.h"

// A table of a system library's functions, each slot of the type of the header's declaration and
// named after the function, so call sites read `zip.unzClose(file)`. The library is opened and the
// table filled on the first use, not with the program: start-up never touches a workbook.
#define HV_LIBRARY_SLOT(name) decltype(&::name) name = nullptr;
#define HV_LIBRARY_RESOLVE(name) library.resolve(#name, table.name);

// Defines Table::get(): opens the library of that soname on the first call and fills the table over
// its function list. A failed load is tried again on the next call (a static's initialiser that
// throws is rerun).
#define HV_LIBRARY_GET(Table, soname, FUNCTIONS)                                                             \
    const Table& Table::get()                                                                                \
    {                                                                                                        \
        static const Table loaded = [] {                                                                     \
            const platform::LoadedLibrary library(soname);                                                   \
            Table table;                                                                                     \
            FUNCTIONS(HV_LIBRARY_RESOLVE)                                                                    \
            return table;                                                                                    \
        }();                                                                                                 \
        return loaded;                                                                                       \
    }

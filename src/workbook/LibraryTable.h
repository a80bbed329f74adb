#pragma once

#include "platform/LoadedLibrary.h"

// A table of a system library's functions, each slot of the type of the header's declaration and
// named after the function, so call sites read `zip.unzClose(file)`. The library is opened and the
// table filled on the first use, not with the program: start-up never touches a workbook.
#define HV_LIBRARY_SLOT(name) decltype(&::name) name = nullptr;
#define HV_LIBRARY_RESOLVE(name) library.resolve(#name, table.name);

// Opens the library of that soname and fills a table with HV_LIBRARY_RESOLVE over its function list.
#define HV_LIBRARY_LOAD(Table, soname, FUNCTIONS)                                                            \
    [] {                                                                                                     \
        const platform::LoadedLibrary library(soname);                                                       \
        Table table;                                                                                         \
        FUNCTIONS(HV_LIBRARY_RESOLVE)                                                                        \
        return table;                                                                                        \
    }()

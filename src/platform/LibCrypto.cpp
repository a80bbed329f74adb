#include "platform/LibCrypto.h"

#include "platform/LoadedLibrary.h"

namespace ossl {
namespace {

// The library's name for the loader: the soname of OpenSSL 3, whose headers the program is built with.
constexpr const char* kLibraryName = "libcrypto.so.3";

} // namespace

Functions load(const char* libraryName)
{
    const platform::LoadedLibrary library(libraryName);
    Functions table {};
#define HV_LIBCRYPTO_RESOLVE(name) library.resolve(#name, table.name);
    HV_LIBCRYPTO_FUNCTIONS(HV_LIBCRYPTO_RESOLVE)
#undef HV_LIBCRYPTO_RESOLVE
    return table;
}

const Functions& functions()
{
    // A failed load is tried again on the next use (a static's initialiser that throws is rerun).
    static const Functions table = load(kLibraryName);
    return table;
}

} // namespace ossl

// The updater's command line as Novex receives it: split a line and read the parameters.
#include "components/updatercommandline/UpdaterCommandLine.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<UpdaterCommandLine> read
        = UpdaterCommandLine::parse(UpdaterCommandLine::splitCommandLine(line));
    if (read)
        (void)read->arguments();
    return 0;
}

// A downloaded installer is outside input: its signature block is parsed before anything is trusted.
#include "platform/CodeSigning.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

// Each input overwrites one file on disk, because the extraction takes a path; CodeSigningError is
// an accepted outcome, while any other exception escapes and stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so later runs reuse the same folder.
    static QTemporaryDir root;
    static const QString trust = [] {
        QDir(root.path()).mkpath(QStringLiteral("trust"));
        return root.filePath(QStringLiteral("trust"));
    }();
    const QString file = root.filePath(QStringLiteral("download"));
    {
        // Leaving this scope closes the file, flushing buffered bytes before extractVerified gets
        // its path.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        platform::CodeSigning::extractVerified(
            file, trust, root.filePath(QStringLiteral("cache")), QStringLiteral("Harvella"));
    } catch (const platform::CodeSigningError&) {
    }
    return 0;
}

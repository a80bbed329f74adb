// Takes the proxy password as Novex does at start and reports what its own start-up environment
// (/proc/self/environ) held before and after: "<before> <after> <password taken, hex>", each
// "seen" or "gone" for the password's text.
#include "components/updatercommandline/UpdaterCommandLine.h"

#include <QFile>

#include <cstdio>

namespace {

bool startUpEnvironmentHolds(const QByteArray& text)
{
    QFile environ(QStringLiteral("/proc/self/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/environ");
    return environ.readAll().contains(text);
}

const char* seen(bool held)
{
    return held ? "seen" : "gone";
}

} // namespace

int main()
{
    const QByteArray password = qgetenv(UpdaterCommandLine::passwordVariable().toLatin1().constData());
    const bool before = startUpEnvironmentHolds(password);
    const QString taken = UpdaterCommandLine::takePassword();
    const bool after = startUpEnvironmentHolds(password);
    std::printf("%s %s %s\n", seen(before), seen(after), taken.toUtf8().toHex().constData());
    return 0;
}

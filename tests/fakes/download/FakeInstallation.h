#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fakes {

// A fake installer (a shell script) that appends to `recordFile` one line "arg:<value>" per
// argument, "password:<set|unset>" for the proxy password variable in its environment, and
// "exit:<code>", then ends with exitCode.
QByteArray fakeInstaller(const QString& recordFile, int exitCode = 0);

// A fake installer that appends "started" to `recordFile` and then never ends by itself.
QByteArray hangingInstaller(const QString& recordFile);

// Writes an executable fake program to `path` that appends "started:<user id>:<argument count>"
// to `recordFile` when it runs.
void writeFakeProgram(const QString& path, const QString& recordFile);

// The lines of a record file; empty when nothing ran.
QStringList readRecord(const QString& recordFile);

} // namespace fakes

/*
 * Builds shell scripts that stand in for an installer or an installed program and leave a trace in
 * a record file, which readRecord splits into lines. The scripts append, so several runs add up in
 * one record.
 */
#include "FakeInstallation.h"

#include <QFile>

#include <stdexcept>

namespace fakes {
namespace {

// The shell expands nothing inside single quotes, so only the quote itself needs care: it ends the
// string, adds an escaped quote and starts a new string.
QByteArray shellQuoted(const QString& text)
{
    QByteArray quoted = text.toUtf8();
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

} // namespace

QByteArray fakeInstaller(const QString& recordFile, int exitCode)
{
    const QByteArray code = QByteArray::number(exitCode);
    // The +x form tells a variable set to nothing from an unset one, and keeps its value out of
    // the record.
    return "#!/bin/sh\n"
           "{\n"
           "  for a in \"$@\"; do echo \"arg:$a\"; done\n"
           "  if [ -n \"${NOVEX_PROXY_PASSWORD+x}\" ]; then echo password:set; else echo password:unset; fi\n"
           "  echo exit:"
        + code + "\n} >> " + shellQuoted(recordFile) + "\nexit " + code + "\n";
}

QByteArray hangingInstaller(const QString& recordFile)
{
    // exec puts sleep in the shell's own process, so ending that process leaves no child behind.
    return "#!/bin/sh\necho started >> " + shellQuoted(recordFile) + "\nexec sleep 86400\n";
}

void writeFakeProgram(const QString& path, const QString& recordFile)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the fake program: " + file.errorString().toStdString());
    file.write("#!/bin/sh\necho \"started:$(id -u):$#\" >> " + shellQuoted(recordFile) + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

QStringList readRecord(const QString& recordFile)
{
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace fakes

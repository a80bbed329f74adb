/*
 * Gives a test a private directory tree to write, read and list, with paths given relative to its
 * root. Failed operations throw instead of returning an error, so a test cannot carry on with
 * files that are not there. The writing helpers all go through write(), which creates missing
 * parent folders and replaces an existing file.
 */
#include "TempFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace testsupport {
namespace {

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error("temporary folder: " + what.toStdString());
}

} // namespace

TempFolder::TempFolder()
{
    if (!m_dir.isValid())
        fail("cannot create: " + m_dir.errorString());
}

QString TempFolder::filePath(const QString& relative) const
{
    return m_dir.filePath(relative);
}

QString TempFolder::write(const QString& relative, const QByteArray& bytes) const
{
    const QString target = filePath(relative);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        fail("cannot create the folder of " + target);
    QFile file(target);
    // A short write counts as a failure too, so a truncated file is not passed off as complete.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write " + target + ": " + file.errorString());
    return target;
}

QString TempFolder::writeText(const QString& relative, const QString& text) const
{
    return write(relative, text.toUtf8());
}

QString TempFolder::copy(const QString& source, const QString& relative) const
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read " + source + ": " + file.errorString());
    return write(relative, file.readAll());
}

QString TempFolder::makeFolder(const QString& relative) const
{
    const QString target = filePath(relative);
    if (!QDir().mkpath(target))
        fail("cannot create " + target);
    return target;
}

QByteArray TempFolder::read(const QString& relative) const
{
    QFile file(filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read " + file.fileName() + ": " + file.errorString());
    return file.readAll();
}

bool TempFolder::exists(const QString& relative) const
{
    return QFileInfo::exists(filePath(relative));
}

QStringList TempFolder::files() const
{
    QStringList list;
    // Hidden files have to be asked for, or dot files would be missing from the list; folders are
    // not listed, so an empty one leaves no trace.
    QDirIterator it(path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir root(path());
    while (it.hasNext())
        list.append(root.relativeFilePath(it.next()));
    // The iterator promises no order, so sorting makes the list comparable with a fixed
    // expectation.
    list.sort();
    return list;
}

QString TempFolder::uncreatablePath(const QString& below) const
{
    // A regular file sits where the path needs a folder, so creating anything beneath it fails
    // whatever the user's permissions, even for root. The blocking file stays in the folder and
    // appears in files().
    write(QStringLiteral("not-a-folder"), "a file where a folder is expected");
    return filePath(QStringLiteral("not-a-folder/") + below);
}

} // namespace testsupport

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A private temporary folder that is removed with the object, and helpers to fill and read it.
// Relative paths use "/" and may name subfolders, which are created as needed. Failures to write
// throw std::runtime_error naming the path.
class TempFolder {
public:
    TempFolder();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const;

    // Writes the bytes (the text as UTF-8) and returns the file's absolute path.
    QString write(const QString& relative, const QByteArray& bytes) const;
    QString writeText(const QString& relative, const QString& text) const;
    // Copies a file (a fixture) in and returns the copy's absolute path.
    QString copy(const QString& source, const QString& relative) const;
    QString makeFolder(const QString& relative) const;

    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;
    // Every file below the folder, relative and sorted.
    QStringList files() const;

    // A path that can never be created: it runs through a file standing where a folder should be.
    // (Tests run as root, so permissions cannot make a path unwritable.)
    QString uncreatablePath(const QString& below = QStringLiteral("file.txt")) const;

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport

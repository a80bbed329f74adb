#pragma once

#include "workbook/ReadLimits.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <minizip/unzip.h>

namespace workbook {

// A zip archive held in memory, read through minizip. Part names are compared without regard to
// case, as the package format wants. Every failure is a WorkbookError naming `file`: an archive
// that cannot be opened is not a workbook; a bad entry makes the workbook damaged; an encrypted
// entry makes it password-protected; a part larger than the bound, or too many entries, is refused.
class ZipArchive {
public:
    ZipArchive(QByteArray bytes, const ReadLimits& limits, QString file);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool contains(const QString& part) const;
    // The part's bytes after decompression, checked against its checksum.
    QByteArray read(const QString& part) const;

private:
    struct Memory {
        QByteArray bytes;
        qint64 position = 0;
    };

    [[noreturn]] void fail(const QString& message) const;

    Memory m_memory;
    ReadLimits m_limits;
    QString m_file;
    unzFile m_zip = nullptr;
    QHash<QString, unz64_file_pos> m_entries; // by lower-case name
};

} // namespace workbook

#pragma once

#include "platform/Error.h"

#include <QHash>
#include <QString>

namespace platform {

// An ini file read the way Windows reads one: "key=value" lines under "[section]" headers;
// section and key names compared without regard to case; values trimmed and one pair of
// enclosing quotes (" or ') removed; the first section of a name and the first key in it win.
// The file is UTF-8, or CP1251 when it is not valid UTF-8. A missing file reads as empty.
class IniFile {
public:
    // Ini files are a few kilobytes; anything larger is refused rather than read into memory.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // Reads the whole file at once. Throws IniFileError when the file exists but cannot be read or
    // is larger than MaxFileSize.
    explicit IniFile(const QString& path);
    // The same rules over content the caller has read itself (and bounded).
    static IniFile fromContent(const QByteArray& content);

    const QString& path() const { return m_path; }

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    // The value, or defaultValue when the key is missing (an empty value stays empty).
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal after "$" or "0x"; defaultValue when missing, not a number or out of range.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Read as an integer: 0 is false, any other number true, anything else defaultValue.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

private:
    IniFile() = default;
    void parse(const QByteArray& bytes);
    const QString* find(const QString& section, const QString& key) const;

    QString m_path;
    // Case-folded section name -> case-folded key -> value.
    QHash<QString, QHash<QString, QString>> m_sections;
};

class IniFileError : public Error {
public:
    using Error::Error;
};

} // namespace platform

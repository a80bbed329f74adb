#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pathloader {

// Lookup in the text of an ini-style file (browser profile lists and preferences, mimeapps.list,
// desktop entries): "[section]" headers and "key=value" lines; section and key names compare without
// regard to case; keys and values are trimmed and one pair of enclosing double quotes is removed; the
// first match wins; lines starting with ";" or "#" and lines without "=" are skipped.
class IniText {
public:
    explicit IniText(const QByteArray& content);

    std::optional<QString> value(QStringView section, QStringView key) const;
    // The value as a decimal integer; the default when it is missing or not a number.
    int integer(QStringView section, QStringView key, int defaultValue) const;

private:
    QString m_text;
};

} // namespace pathloader

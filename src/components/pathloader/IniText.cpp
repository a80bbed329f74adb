/*
 * Keeps the whole text, decoded from UTF-8, and scans it from the top on each lookup, so there is
 * no index to keep in step with it. The integer lookup goes through the text lookup.
 */
#include "components/pathloader/IniText.h"

namespace pathloader {
namespace {

QStringView unquoted(QStringView value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.sliced(1, value.size() - 2);
    return value;
}

} // namespace

IniText::IniText(const QByteArray& content)
    : m_text(QString::fromUtf8(content))
{
}

std::optional<QString> IniText::value(QStringView section, QStringView key) const
{
    bool inSection = false;
    for (QStringView line : QStringView(m_text).tokenize(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // A header without its closing bracket ends the current section and opens none.
            // Testing for that bracket first also guarantees the two characters that the slice
            // takes off.
            inSection = line.endsWith(u']')
                && line.sliced(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || equals < 0)
            continue;
        if (line.first(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return unquoted(line.sliced(equals + 1).trimmed()).toString();
    }
    return std::nullopt;
}

int IniText::integer(QStringView section, QStringView key, int defaultValue) const
{
    const std::optional<QString> text = value(section, key);
    if (!text)
        return defaultValue;
    bool ok = false;
    const int number = text->toInt(&ok);
    // A number that does not fit an int, such as 3000000000, also gives the default.
    return ok ? number : defaultValue;
}

} // namespace pathloader

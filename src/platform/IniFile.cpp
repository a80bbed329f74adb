/*
 * Turns ini text into a two-level hash of names and values, then answers lookups from memory. The
 * file constructor and fromContent both end in parse, which decodes the bytes once and files each
 * value under its section. parse and find pass names through the same nameKey, so stored and
 * requested names have to be folded alike. The typed readers build on each other: readBool calls
 * readInteger, which uses find as readString does.
 */
#include "platform/IniFile.h"

#include "platform/Cp1251.h"
#include "platform/FormatSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <limits>

namespace platform {
namespace {

// UTF-8 (a byte-order mark is dropped) when the bytes are valid UTF-8, otherwise CP1251.
QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1251(bytes);
}

QString unquoted(const QString& value)
{
    // The length test keeps a lone quote, which is both front and back, from matching itself. One
    // pair goes per call: ""a"" becomes "a".
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QString nameKey(QStringView name)
{
    return name.trimmed().toString().toCaseFolded();
}

} // namespace

IniFile::IniFile(const QString& path)
    : m_path(path)
{
    QFile file(path);
    // A missing file leaves m_sections empty, so each read gives its default.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw IniFileError(QStringLiteral("cannot read the ini file %1: %2").arg(path, file.errorString()));
    if (file.size() > MaxFileSize)
        throw IniFileError(
            QStringLiteral("the ini file %1 is larger than %2 bytes").arg(path).arg(MaxFileSize));
    // Read one byte past the bound so a file that grew after the size check is still caught.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize)
        throw IniFileError(
            QStringLiteral("the ini file %1 is larger than %2 bytes").arg(path).arg(MaxFileSize));
    // A failed read can return part of the file; checking here keeps that part from being parsed
    // as the whole.
    if (file.error() != QFileDevice::NoError)
        throw IniFileError(QStringLiteral("cannot read the ini file %1: %2").arg(path, file.errorString()));
    parse(bytes);
}

IniFile IniFile::fromContent(const QByteArray& content)
{
    IniFile ini;
    ini.parse(content);
    return ini;
}

void IniFile::parse(const QByteArray& bytes)
{
    const QString text = decode(bytes);
    QHash<QString, QString>* current = nullptr; // null outside a section and in a repeated one
    // The views in the loop point into this string, so it has to outlive them.
    const QString normalised = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QStringView line : QStringView(normalised).split(QLatin1Char('\n'))) {
        for (QStringView piece : line.split(QLatin1Char('\r'))) {
            const QStringView trimmed = piece.trimmed();
            if (trimmed.isEmpty() || trimmed.front() == QLatin1Char(';'))
                continue;
            if (trimmed.front() == QLatin1Char('[')) {
                const auto close = trimmed.indexOf(QLatin1Char(']'));
                // For "[Main]" close is 5, so mid(1, 4) gives "Main"; without a bracket the length
                // -1 takes the rest of the line.
                const QString name = nameKey(trimmed.mid(1, close < 0 ? -1 : close - 1));
                current = m_sections.contains(name) ? nullptr : &m_sections[name];
                continue;
            }
            const auto equals = trimmed.indexOf(QLatin1Char('='));
            if (!current || equals <= 0)
                continue;
            const QString key = nameKey(trimmed.left(equals));
            if (key.isEmpty() || current->contains(key))
                continue;
            // Trimming comes before unquoting, so blanks inside quotes survive. The split is at
            // the first "=": "k=a=b" stores "a=b".
            current->insert(key, unquoted(trimmed.mid(equals + 1).trimmed().toString()));
        }
    }
}

// The pointer leads into m_sections; null means missing, which an empty value is not.
const QString* IniFile::find(const QString& section, const QString& key) const
{
    const auto s = m_sections.constFind(nameKey(section));
    if (s == m_sections.constEnd())
        return nullptr;
    const auto k = s->constFind(nameKey(key));
    return k == s->constEnd() ? nullptr : &*k;
}

bool IniFile::sectionExists(const QString& section) const
{
    return m_sections.contains(nameKey(section));
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return find(section, key) != nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QString* value = find(section, key);
    return value ? *value : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString* value = find(section, key);
    if (!value)
        return defaultValue;
    const auto number = FormatSettings::textToInt(*value);
    // The range is tested before narrowing: 3000000000 gives the default instead of a wrapped
    // number.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(*number);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

} // namespace platform

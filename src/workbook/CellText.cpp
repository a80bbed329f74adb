/*
 * Turns stored cell values into text and decides which number formats mean a date. Serials and ISO
 * texts are both reduced to a date and whole seconds of the day and meet in dateTimeText, so both
 * come out in the program's global format, while plain numbers keep a fixed one. Input that is no
 * date gives an empty text instead of an error.
 */
#include "workbook/CellText.h"

#include "platform/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace workbook {
namespace {

// The largest serial a spreadsheet shows as a date: 9999-12-31.
constexpr double kLastSerial = 2958465.0;

// Expects 0 to 86399 seconds: QTime wraps round at midnight and would not carry into the date.
QString dateTimeText(const QDate& date, qint64 secondsOfDay)
{
    const QTime time = QTime(0, 0).addSecs(secondsOfDay);
    return platform::FormatSettings::global().valueToText(QDateTime(date, time));
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

// Built once, on first use, and kept apart from the global settings, whose decimal separator may
// differ.
const platform::FormatSettings& plainNumbers()
{
    static const platform::FormatSettings settings = [] {
        platform::FormatSettings s;
        s.decimalSeparator = QLatin1Char('.');
        return s;
    }();
    return settings;
}

QString numberText(double value)
{
    return plainNumbers().floatToText(value);
}

QString serialDateText(double serial, bool date1904)
{
    // The finite test protects the rounding below, which is undefined for NaN and infinity. The
    // upper limit is exclusive and one day on, so that times on the last day are accepted.
    if (!std::isfinite(serial) || serial < 0 || serial >= kLastSerial + 1)
        return {};
    // Whole seconds, as a spreadsheet shows them; a time that rounds up to midnight is the next day.
    const qint64 totalSeconds = std::llround(serial * 86400.0);
    qint64 days = totalSeconds / 86400;
    const qint64 seconds = totalSeconds % 86400;
    // Decided after the rounding: 0.25 is 06:00:00, but 0.999999 rounds up to a full day and
    // becomes a date.
    if (!date1904 && days == 0)
        return QTime(0, 0).addSecs(seconds).toString(platform::FormatSettings::global().longTimeFormat);
    QDate base;
    if (date1904) {
        base = QDate(1904, 1, 1);
    } else {
        // The 1900 system counts a 29 February 1900 that never was: serials before it are a day
        // earlier than their count from 1899-12-30.
        base = QDate(1899, 12, 30);
        // Serial 1 becomes 2 and gives 1900-01-01, serial 59 becomes 60 and gives 28 February;
        // serial 61 is not shifted and gives 1 March.
        if (days < 60)
            days += 1;
    }
    return dateTimeText(base.addDays(days), seconds);
}

QString isoDateText(QStringView iso)
{
    const QString text = iso.toString();
    QDateTime value = QDateTime::fromString(text, Qt::ISODate);
    if (!value.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return {};
        value = QDateTime(date, QTime(0, 0));
    }
    // Fractions of a second are cut off, not rounded, and a zone suffix does not shift the time:
    // 10:30:00.9 gives 37800 seconds, shown as 10:30:00.
    const QTime time = value.time();
    return dateTimeText(value.date(), QTime(0, 0).secsTo(QTime(time.hour(), time.minute(), time.second())));
}

// A false does not rule out a date; a format with its own code is judged by isDateFormatCode.
bool isDateFormatId(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58);
}

// Scans for the first letter that can only be a date part, skipping text that is merely shown.
// 0.00" days" and 0\d are numbers, yyyy-mm is a date. An unclosed quote or bracket makes the code
// a number format.
bool isDateFormatCode(QStringView code)
{
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        switch (c.unicode()) {
        case ';': return false; // only the first section decides, as it does for positive numbers
        case '"': {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return false;
            // Lands on the closing quote; the loop's own step then moves past it.
            i = end;
            break;
        }
        case '\\':
        case '_':
        case '*': ++i; break; // the next character is shown, padded or repeated, not interpreted
        case '[': {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                return false;
            const QString inside = code.sliced(i + 1, end - i - 1).toString().toLower();
            // True for one letter repeated, as in [h] or [mm]. [Red] mixes letters and is skipped,
            // so its "d" does not make a date.
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size()
                && (inside[0] == QLatin1Char('h') || inside[0] == QLatin1Char('m')
                    || inside[0] == QLatin1Char('s')))
                return true;
            i = end;
            break;
        }
        default: {
            const char16_t lower = c.toLower().unicode();
            if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u's')
                return true;
        }
        }
    }
    return false;
}

// A single pass that never looks again at what it has decoded. In "_x005F_x0041_" the first seven
// characters become "_", the search goes on behind them, and the result is the literal "_x0041_".
QString unescapeOoxml(QString text)
{
    qsizetype at = text.indexOf(QLatin1String("_x"));
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (; at >= 0; at = text.indexOf(QLatin1String("_x"), from)) {
        out += QStringView(text).sliced(from, at - from);
        int code = 0;
        // An escape is seven characters long with "_" at the end; the length test also keeps the
        // digit loop inside the text.
        bool escape = at + 7 <= text.size() && text[at + 6] == QLatin1Char('_');
        for (int k = 2; escape && k < 6; ++k) {
            const int h = hexValue(text[at + k]);
            escape = h >= 0;
            code = code * 16 + h;
        }
        if (escape) {
            out += QChar(char16_t(code));
            from = at + 7;
        } else {
            // Not an escape, so only these two characters are copied and the search resumes right
            // after them: "_x_x0041_" gives "_xA".
            out += QLatin1String("_x");
            from = at + 2;
        }
    }
    out += QStringView(text).sliced(from);
    return out;
}

} // namespace workbook

/*
 * Writes dates as field-by-field texts for the crypto service and parses such texts back. Both
 * writers go through fieldsText(), differing in the time separator and in whether the year is
 * limited. Parsing first reduces "dateTtimeZ" to "date time", then passes one Scanner through
 * scanDate() and scanTime(), which share its position, so each continues where the last step
 * stopped. The helpers report a mismatch as an empty optional, and only the public method turns
 * that into an exception.
 */
#include "components/cryptoservice/pkxTimeManager.h"

#include "components/cryptoservice/ServiceClientError.h"
#include "platform/DelphiDateTime.h"

#include <optional>

namespace cryptoservice {
namespace {

QString fieldsText(const QDate& date, const QTime& time, QChar timeSeparator)
{
    const QChar dash = QLatin1Char('-');
    return QString::number(date.year()) + dash + QString::number(date.month()) + dash
        + QString::number(date.day()) + QLatin1Char('T') + QString::number(time.hour()) + timeSeparator
        + QString::number(time.minute()) + timeSeparator + QString::number(time.second()) + QLatin1Char('Z');
}

// A cursor over the text being parsed; every step either advances or reports no match.
class Scanner {
public:
    explicit Scanner(const QString& text)
        : m_text(text)
    {
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(' '))
            ++m_pos;
    }

    bool take(QChar c)
    {
        // On a mismatch the position stays put, which lets scanTime() test for an optional ":" or
        // "." and carry on.
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // An unsigned decimal number of at most `maxDigits` digits, and how many digits it had.
    std::optional<int> number(int maxDigits, int* digits = nullptr)
    {
        int value = 0;
        int count = 0;
        while (
            m_pos < m_text.size() && m_text[m_pos] >= QLatin1Char('0') && m_text[m_pos] <= QLatin1Char('9')) {
            // Too long a number is a mismatch, not cut short: "137" with a limit of 2 fails at the
            // 7. The limit also bounds value, at most 9999 for the limits used here.
            if (++count > maxDigits)
                return std::nullopt;
            value = value * 10 + (m_text[m_pos].unicode() - '0');
            ++m_pos;
        }
        if (digits)
            *digits = count;
        return count > 0 ? std::optional<int>(value) : std::nullopt;
    }

    bool atEnd() const { return m_pos == m_text.size(); }

private:
    // Held by reference, so the text must outlive the scanner and must not be edited while it is
    // in use.
    const QString& m_text;
    qsizetype m_pos = 0;
};

std::optional<QDate> scanDate(Scanner& scan, const QString& dateFormat)
{
    int digits[3] = {};
    std::optional<int> n[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && !scan.take(QLatin1Char('-')))
            return std::nullopt;
        // Four digits are allowed in all three places, because which one is the year is decided
        // only afterwards.
        n[i] = scan.number(4, &digits[i]);
        if (!n[i])
            return std::nullopt;
    }
    // The format fixes only the order of the three numbers.
    const QChar first = dateFormat.isEmpty() ? QLatin1Char('y') : dateFormat.at(0).toLower();
    // An empty format counts as year first, and a first letter other than "y" or "m" as day first.
    // With "dd-mm-yyyy", "07-05-13" gives day 7, month 5 and a year of two digits.
    int year = 0, month = 0, day = 0, yearDigits = 0;
    if (first == QLatin1Char('y')) {
        year = *n[0], month = *n[1], day = *n[2], yearDigits = digits[0];
    } else if (first == QLatin1Char('m')) {
        month = *n[0], day = *n[1], year = *n[2], yearDigits = digits[2];
    } else {
        day = *n[0], month = *n[1], year = *n[2], yearDigits = digits[2];
    }
    // The number of digits decides, not the value: "13" becomes 2013, while "0013" stays year 13.
    if (yearDigits <= 2)
        year += 2000;
    // Catches what the digits alone cannot, such as 2013-2-30.
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<QTime> scanTime(Scanner& scan)
{
    const auto hour = scan.number(2);
    // An hour alone is no time; minutes are required, seconds are not, and a fraction is accepted
    // only after seconds.
    if (!hour || !scan.take(QLatin1Char(':')))
        return std::nullopt;
    const auto minute = scan.number(2);
    if (!minute)
        return std::nullopt;
    int second = 0, msec = 0;
    if (scan.take(QLatin1Char(':'))) {
        const auto s = scan.number(2);
        if (!s)
            return std::nullopt;
        second = *s;
        if (scan.take(QLatin1Char('.'))) {
            const auto ms = scan.number(3);
            if (!ms)
                return std::nullopt;
            msec = *ms;
        }
    }
    const QTime time(*hour, *minute, second, msec);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

} // namespace

QDate zeroDate()
{
    return platform::fromDelphiDateTime(0).date();
}

QString TTimeManager::FormattedTimeForCS(const QDateTime& dataTime)
{
    QDate date = dataTime.isNull() ? zeroDate() : dataTime.date();
    QTime time = dataTime.isNull() ? QTime(0, 0) : dataTime.time();
    // The time is replaced along with the date, so the result is the very edge of the range:
    // 1999-12-31 23:00 becomes 2000-1-1T0:0:0Z, and any moment of 2128 becomes
    // 2127-12-31T23:59:59Z.
    if (date.year() < 2000) {
        date = QDate(2000, 1, 1);
        time = QTime(0, 0);
    } else if (date.year() >= 2128) {
        date = QDate(2127, 12, 31);
        time = QTime(23, 59, 59);
    }
    return fieldsText(date, time, QLatin1Char(':'));
}

QString TTimeManager::ConvertWithoutColon(const QDateTime& dataTime)
{
    // Texts with "_" cannot be read back by the parser below, which stops at the first one after
    // the hour.
    if (dataTime.isNull())
        return fieldsText(zeroDate(), QTime(0, 0), QLatin1Char('_'));
    return fieldsText(dataTime.date(), dataTime.time(), QLatin1Char('_'));
}

QDateTime TTimeManager::ConvertDateTimeStringToTDateTime(
    const QString& strDateTime, const QString& ADateFormat)
{
    if (strDateTime.isEmpty())
        return {};
    // Edits go to a copy, as the error message quotes the caller's original text.
    QString text = strDateTime;
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    if (t >= 0)
        text[t] = QLatin1Char(' ');
    if (text.endsWith(QLatin1Char('Z')))
        text.chop(1);

    Scanner scan(text);
    scan.skipBlanks();
    const std::optional<QDate> date = scanDate(scan, ADateFormat);
    // Midnight stands for a text with a date alone, since scanTime() runs only if something is
    // left after the date.
    std::optional<QTime> time = QTime(0, 0);
    if (date) {
        scan.skipBlanks();
        if (!scan.atEnd())
            time = scanTime(scan);
        scan.skipBlanks();
    }
    // The end check rejects leftovers: "2013-5-7 9:3 x" has a good date and time but still throws.
    if (!date || !time || !scan.atEnd())
        throw ServiceClientError(
            "EConvertError", QStringLiteral("«%1» не является допустимой датой и временем").arg(strDateTime));
    return QDateTime(*date, *time, Qt::UTC);
}

} // namespace cryptoservice

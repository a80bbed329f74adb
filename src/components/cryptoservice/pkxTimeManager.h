#pragma once

#include <QDateTime>
#include <QString>

namespace cryptoservice {

// Signing-time texts for the crypto service and the reading of its date texts. Dates travel field
// by field: no time-zone conversion ever takes place. A null QDateTime is the zero date (no date).
// Parsed values are marked UTC only so that nothing downstream shifts their fields.
// The day the zero date stands for, where one must be shown or written.
QDate zeroDate();

class TTimeManager {
public:
    // "2013-5-7T9:3:5Z": no leading zeros, milliseconds dropped, year kept within 2000..2127.
    static QString FormattedTimeForCS(const QDateTime& dataTime);

    // "2013-5-7T9_3_5Z": the same fields without the year limits.
    static QString ConvertWithoutColon(const QDateTime& dataTime);

    // Reads "date[ time]" or "dateTtimeZ" with "-" between the date numbers in the order of
    // ADateFormat ("yyyy-mm-dd" or "dd-mm-yyyy") and "h:m[:s[.z]]" as time. Empty text gives the
    // zero date; any other text that is not a date raises ServiceClientError ("EConvertError").
    static QDateTime ConvertDateTimeStringToTDateTime(const QString& strDateTime, const QString& ADateFormat);
};

} // namespace cryptoservice

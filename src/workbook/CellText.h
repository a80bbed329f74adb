#pragma once

#include "platform/FormatSettings.h"

#include <QString>
#include <QStringView>

namespace workbook {

// How a cell's stored value becomes the text the program reads: the forms every reader shares.

// A number in the plain form: "." as decimal separator, no grouping, the general form with up to
// 15 significant digits (190123456, 12.5, 1.5E20).
QString numberText(double value);
// The number conventions of that form ("." as decimal separator), for reading numbers typed as text.
const platform::FormatSettings& plainNumbers();

// A date serial of the sheet as date-and-time text in the program's date form ("dd.MM.yyyy", with
// " hh:mm:ss" when it has a time of day; a serial below 1 of the 1900 system is a time of day
// alone). `date1904`: the workbook counts days from 1904-01-01. Empty when the serial is no date
// a spreadsheet can show (negative, beyond the year 9999).
QString serialDateText(double serial, bool date1904);

// An ISO 8601 date, or date and time, of a date cell ("2026-12-17", "2026-12-17T10:30:00") in the
// same form; empty when it is not one.
QString isoDateText(QStringView iso);

// Whether a number format shows a date or a time: the built-in formats of dates and times, or a
// format code with a day, month, year, hour or second outside quotes, escapes and brackets
// (elapsed-time brackets such as [h] count).
bool isDateFormatId(int id);
bool isDateFormatCode(QStringView code);

// OOXML writes characters that XML cannot carry as "_xHHHH_" (and a literal "_x" as "_x005F_x");
// this gives the text back.
QString unescapeOoxml(QString text);

} // namespace workbook

#pragma once

#include <QDateTime>

namespace platform {

// Day numbers as the exchange and its datasets carry dates: days since 30.12.1899, the time of
// day as the fraction. Before that day the whole part counts back and the fraction is still the
// time of day (-1.25 is 29.12.1899 06:00). The conversion works on the calendar fields as they
// are, never through a time zone; times are kept to the millisecond.
double toDelphiDateTime(const QDateTime& value);
// The fields of the day number, as local time; invalid for a non-finite or out-of-range number.
QDateTime fromDelphiDateTime(double days);

} // namespace platform

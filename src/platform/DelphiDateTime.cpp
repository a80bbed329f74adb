#include "platform/DelphiDateTime.h"

#include <cmath>

namespace platform {
namespace {

constexpr qint64 MsecsPerDay = 24LL * 60 * 60 * 1000;

QDate epoch()
{
    return QDate(1899, 12, 30);
}

} // namespace

double toDelphiDateTime(const QDateTime& value)
{
    const double days = static_cast<double>(epoch().daysTo(value.date()));
    const double fraction = static_cast<double>(value.time().msecsSinceStartOfDay()) / MsecsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime fromDelphiDateTime(double days)
{
    // Beyond the years 1..9999 a day number is no date of the calendar.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return {};
    const double whole = std::trunc(days);
    qint64 msecs = std::llround(std::fabs(days - whole) * MsecsPerDay);
    QDate date = epoch().addDays(static_cast<qint64>(whole));
    if (msecs >= MsecsPerDay) { // the fraction rounded up to the next midnight
        msecs -= MsecsPerDay;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

} // namespace platform

#pragma once

#include <QDate>
#include <QString>

namespace deliveryperiod {

// The delivery period as the frame shows it: the term and the method chosen, and the start and end
// dates (null when not set).
struct PeriodShown {
    QString term;
    QString method;
    QDate start;
    QDate end;
};

// The phrase the lot's "delivery_period" cell shows, or the message of the first check that failed.
// Both empty: the method is none the phrase knows; nothing is said and nothing saved.
struct Phrase {
    QString text;
    QString failure;
};

// Checks the period against the session's start day (null: no start, no date is before it) and
// words it. Dates are compared as whole days.
Phrase periodText(const PeriodShown& shown, const QDate& sessionStart);

} // namespace deliveryperiod

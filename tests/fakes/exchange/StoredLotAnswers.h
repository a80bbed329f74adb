#pragma once

#include "Scenario.h"

#include <QVariantMap>

#include <optional>

namespace fakeexchange {

// Loading back a lot the exchange took through "WriteLot", from what it kept of it:
// "odpGetDBEditLot" gives (C - 6) / 2 answer rows per row of the lot, field n carrying the value of
// column n - 1 and the code of column n, the fields chosen so that every column the lot filled is
// carried; "get_usl_opl_db_OP" gives its payment terms as one row. An empty value comes back Null,
// as the exchange's database keeps it. Nothing for a lot not taken that way, so that scripted replies
// answer.
std::optional<Reply> answerStoredLot(const QString& provider, const QVariantMap& params, Scenario& scenario);

// After the scripted replies: loading back a lot the views list that no client sent, stored as the
// scenario's "viewedLots" says (each row of the lot, then of its sub-lots, as its answer rows, with
// the lot's view fields put in), and its payment terms; for a lot the exchange does not hold, the
// answers the exchange gives then ("Лот не найден", no payment terms).
std::optional<Reply> answerViewedLot(const QString& provider, const QVariantMap& params, Scenario& scenario);

} // namespace fakeexchange

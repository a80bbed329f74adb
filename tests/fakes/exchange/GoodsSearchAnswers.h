#pragma once

#include "Scenario.h"

#include <QVariantMap>

#include <optional>

namespace fakeexchange {

// The search over all sessions against the bids the exchange holds: the goods whose name contains
// the text as sent, without regard to case ("name_good_OP": every goods traded, current or archived,
// numbered in name order, with a goods code of its own), and the sessions in which lots of those
// goods are offered now, one row per session and direction ("get_sessions_OP": direction 2 for
// selling, 1 for buying). The sessions' names and dates come from the exchange's lists of current
// and archived sessions ("sessions_OP"). Nothing when the scenario holds no bids, so that scripted
// replies answer.
std::optional<Reply> answerGoodsSearch(
    const QString& provider, const QVariantMap& params, Scenario& scenario);

} // namespace fakeexchange

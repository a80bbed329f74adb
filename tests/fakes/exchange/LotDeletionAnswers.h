#pragma once

#include "Scenario.h"

#include <QVariantMap>

#include <optional>

namespace fakeexchange {

// The exchange's decision on a lot-deletion request ("odpDelLot") against the bids it holds: the
// session key must be one it issued, the lot one it holds, the guard the one the shared rule gives
// for the lot's trader and the lot, and the key's trader the lot's trader. Then the lot leaves the
// book with its sub-lots, so the views no longer show it; otherwise "VNRET" is -1 with the reason.
// A scripted reply of the provider answers first (a fault to fail the channel, or any answer the
// exchange may give); the bids decide only when none fits. The session key is never written anywhere.
std::optional<Reply> answerLotDeletion(const QVariantMap& params, Scenario& scenario);

// The refusals' texts (an unknown session key is refused with unknownSessionKeyText()).
QString unknownLotText(int lot);
QString wrongGuardText();
QString otherTradersLotText();

} // namespace fakeexchange

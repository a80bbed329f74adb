#pragma once

#include "Scenario.h"

#include <QVariantMap>

#include <optional>

namespace fakeexchange {

// The consignees stored with a lot of the bid views ("opGetFirmsCargoData" for a lot or sub-lot the
// exchange holds, current or archived): the lot's own "consignees", none when it has none. Nothing
// for a lot the bids do not cover, so that scripted replies answer.
std::optional<Reply> answerViewedConsignees(
    const QString& provider, const QVariantMap& params, Scenario& scenario);

} // namespace fakeexchange

#pragma once

#include "Scenario.h"

#include <QVariantMap>

#include <optional>

namespace fakeexchange {

// Answers of the bid views computed from the bids the scenario holds (Scenario::bidBook): the count
// ("GetViewBidCountN") and the page ("odpViewN"). Nothing when the scenario holds no bids, so that
// scripted replies answer. A view-parameter string the exchange cannot read is a server fault.
std::optional<Reply> answerViewCount(const QVariantMap& params, Scenario& scenario);
std::optional<Reply> answerViewPage(const QVariantMap& params, Scenario& scenario);

// The details of a held lot for the lot information panel: its fields ("opGetVgDataTemplate"), its
// participant ("odpGetVgFirmData") and its classifier name ("opGetNameOkrb"). Nothing for a provider
// or lot the bids do not cover.
std::optional<Reply> answerLotDetails(const QString& provider, const QVariantMap& params, Scenario& scenario);

// Text of the count answer when nothing is found.
QString noBidsText();

} // namespace fakeexchange

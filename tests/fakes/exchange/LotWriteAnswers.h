#pragma once

#include "Scenario.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace fakeexchange {

// "WriteLot" against the bids the exchange holds (Scenario::bidBook): the lot is checked as the
// exchange checks it and, when it passes, joins the book under the session it names, so that the
// bid views list it, and the answer names its number. Nothing when the scenario holds no bids, so
// that scripted replies answer. A scripted fault still answers first (a failing channel), and a
// scripted refusal of a lot that passed the checks refuses it.
//
// The checks, each refused with result true and the reason in "ErrorMes": the array's length is
// iGoodSize = iGoodsNumber × C × 2 for the C columns of the template of (iBidType, iIdTypeMarket);
// each row names the template's field ids in template order; the payment terms are 13 strings; the
// consignee array comes in sixes, each naming the lot's session; the lot's session ("ID_SESSION")
// is open for bids.
std::optional<Reply> answerLotWrite(const QVariantMap& params, Scenario& scenario);

// The reasons the exchange gives.
QString lotSizeText();
QString fieldOrderText(int row, int column);
QString paymentTermsText();
QString consigneeArrayText();
QString unknownSessionText(int session);
QString closedSessionText(int session);
QString noTemplateText();
// What the exchange says of a lot it took.
QString lotRegisteredText(int idGood);

} // namespace fakeexchange

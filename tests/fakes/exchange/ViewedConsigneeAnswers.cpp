/*
 * Answers the consignee request by copying the list kept with the held lot; another provider, no
 * bid book or an unknown lot gives no reply.
 */
#include "ViewedConsigneeAnswers.h"

#include "BidBook.h"
#include "FieldLookup.h"

namespace fakeexchange {

std::optional<Reply> answerViewedConsignees(
    const QString& provider, const QVariantMap& params, Scenario& scenario)
{
    if (provider.compare(QStringLiteral("opGetFirmsCargoData"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const auto book = scenario.bidBook();
    if (!book)
        return std::nullopt;
    const HeldLot* lot = book->lotHolding(fieldValue(params, QStringLiteral("p_id_Good")).toInt());
    if (!lot)
        return std::nullopt;
    // A held lot without consignees still gets a reply, with zero rows.
    QVariantList rows;
    for (const QVariantMap& consignee : lot->consignees)
        rows.append(consignee);
    Reply reply;
    reply.result = rows;
    return reply;
}

} // namespace fakeexchange

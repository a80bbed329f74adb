/*
 * Decides lot deletions against the bids held by the scenario, unless a scripted answer takes
 * over. Success and refusal use the same two var parts: code 0 with empty text, or -1 with the
 * reason. The session key, the lot, the guard and the owner are checked in that order, and the
 * first failure picks the text.
 */
#include "LotDeletionAnswers.h"

#include "BidBook.h"
#include "FieldLookup.h"
#include "LoaderService.h"

#include "bidloader/lotguard/LotDeletionGuard.h"

namespace fakeexchange {
namespace {

Reply answer(int code, const QString& text)
{
    Reply reply;
    reply.out.insert(QStringLiteral("VNRET"), code);
    reply.out.insert(QStringLiteral("VsRetStr"), text);
    return reply;
}

Reply refusal(const QString& reason)
{
    return answer(-1, reason);
}

} // namespace

QString unknownLotText(int lot)
{
    return QStringLiteral("Лот %1 не найден в торговой системе.").arg(lot);
}

QString wrongGuardText()
{
    return QStringLiteral("Запрос на удаление лота не прошёл проверку.");
}

QString otherTradersLotText()
{
    return QStringLiteral("Лот подан другим трейдером.");
}

namespace {

// Deletes the lot when the request passes the exchange's checks.
Reply deleteLot(const QVariantMap& params, Scenario& scenario, const BidBook& book)
{
    const auto signedIn = scenario.session(fieldValue(params, QStringLiteral("VSSESSIONKEY")).toString());
    if (!signedIn)
        return refusal(unknownSessionKeyText());
    const int idGood = fieldValue(params, QStringLiteral("VNIDGOOD")).toInt();
    const HeldLot* lot = book.lot(idGood);
    if (!lot)
        return refusal(unknownLotText(idGood));
    // The guard is computed from the trader stored with the lot, so the lot must be found first.
    // Another trader who sends the right guard gets past this check and is refused by the next
    // one.
    if (fieldValue(params, QStringLiteral("VSIDU")).toString() != MakeDelLotGuard(lot->trader, idGood))
        return refusal(wrongGuardText());
    if (signedIn->value(QStringLiteral("trader")).toInt() != lot->trader)
        return refusal(otherTradersLotText());

    // The change is made on a copy that then replaces the book, so code still holding the old book
    // sees no change.
    auto changed = std::make_shared<BidBook>(book);
    changed->removeLot(idGood);
    scenario.setBidBook(std::move(changed));
    return answer(0, QString());
}

} // namespace

std::optional<Reply> answerLotDeletion(const QVariantMap& params, Scenario& scenario)
{
    const auto book = scenario.bidBook();
    if (!book)
        return std::nullopt;
    return decideUnlessFaulted(
        scenario.reply(QStringLiteral("IAppServerSOAP"), QStringLiteral("odpDelLot"), params),
        [&](const std::optional<Reply>& scripted) {
            // A scripted answer stands in for the exchange's own decision.
            return scripted ? *scripted : deleteLot(params, scenario, *book);
        });
}

} // namespace fakeexchange

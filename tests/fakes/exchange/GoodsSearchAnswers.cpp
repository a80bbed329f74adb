/*
 * Computes the rows of two searches from the lots in the scenario's bid book. Both searches
 * rebuild the same sorted catalogue of goods names on each request, so their goods codes agree as
 * long as the set of traded names does not change. The goods search filters that catalogue
 * directly, while the session search walks the current lots and joins them with the session lists.
 * Any other provider gets no answer.
 */
#include "GoodsSearchAnswers.h"

#include "BidBook.h"
#include "FieldLookup.h"

#include <QMap>
#include <QSet>

#include <set>
#include <tuple>

namespace fakeexchange {
namespace {

const QString nameOfGoods = QStringLiteral("NAME_GOOD");

bool isProvider(const QString& provider, const char* name)
{
    return provider.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Every goods traded, current or archived, in name order: its position is its goods code.
QStringList goodsCatalogue(const BidBook& book)
{
    // The set keeps one entry per name however many lots share it; lots without a name are left
    // out.
    QSet<QString> names;
    for (bool archive : { false, true }) {
        book.forEachLot(archive, [&](int, const HeldLot& lot) {
            const QString name = fieldValue(lot.row, nameOfGoods).toString();
            if (!name.isEmpty())
                names.insert(name);
        });
    }
    QStringList sorted(names.begin(), names.end());
    // A set has no dependable order, so without the sort the codes could differ from one request
    // to the next.
    sorted.sort();
    return sorted;
}

QString goodsCode(const QStringList& catalogue, const QString& name)
{
    // In a catalogue of A, B, C the name B gets "2". A name not in the catalogue would get "0", so
    // callers pass names taken from the same book.
    return QString::number(catalogue.indexOf(name) + 1);
}

// Name and date of each session the exchange lists, current or archived.
QMap<int, QVariantMap> sessionList(Scenario& scenario)
{
    QMap<int, QVariantMap> sessions;
    // A session found in both lists keeps the row from the second pass, the one with an empty
    // vFromOff. A list without a reply is skipped.
    for (const QString& fromOff : { QStringLiteral("YES"), QString() }) {
        const auto reply = scenario.reply(QStringLiteral("IAppServerSOAP"), QStringLiteral("sessions_OP"),
            { { QStringLiteral("vFromOff"), fromOff }, { QStringLiteral("vIdSession"), QString() } });
        if (!reply)
            continue;
        for (const QVariant& row : reply->result.toList()) {
            const QVariantMap session = row.toMap();
            sessions.insert(fieldValue(session, QStringLiteral("id_session")).toInt(), session);
        }
    }
    return sessions;
}

QVariantList goodsRows(const QStringList& catalogue, const QString& text)
{
    QVariantList rows;
    for (const QString& name : catalogue) {
        if (!name.contains(text, Qt::CaseInsensitive))
            continue;
        // row_num counts the matches and stat_good the place in the whole catalogue: if only the
        // third name matches, its row has 1 and "3".
        rows.append(QVariantMap { { QStringLiteral("row_num"), rows.size() + 1 },
            { QStringLiteral("name_good"), name },
            { QStringLiteral("stat_good"), goodsCode(catalogue, name) } });
    }
    return rows;
}

QVariantList sessionRows(const BidBook& book, const QStringList& catalogue, const QString& text,
    const QMap<int, QVariantMap>& sessions)
{
    // goods code, session, direction: one row each, in that order.
    std::set<std::tuple<int, int, int>> offered;
    // The set merges lots with the same goods, session and direction, and also sorts the rows.
    // Codes are held as numbers so that 2 comes before 10.
    book.forEachLot(false, [&](int session, const HeldLot& lot) {
        const QString name = fieldValue(lot.row, nameOfGoods).toString();
        if (name.isEmpty() || !name.contains(text, Qt::CaseInsensitive))
            return;
        const int naprav = lot.direction == QStringLiteral("продажа") ? 2 : 1;
        offered.insert({ goodsCode(catalogue, name).toInt(), session, naprav });
    });
    QVariantList rows;
    for (const auto& [code, session, naprav] : offered) {
        // A session missing from the lists still gets its row, with an empty name and date.
        const QVariantMap listed = sessions.value(session);
        // The date sent is the part of this text before the first space.
        const QString begins = fieldValue(listed, QStringLiteral("time_begin")).toString();
        rows.append(QVariantMap { { QStringLiteral("stat_good"), QString::number(code) },
            { QStringLiteral("name_session"), fieldValue(listed, QStringLiteral("name_session")).toString() },
            { QStringLiteral("id_session"), session },
            { QStringLiteral("date_reg"), begins.section(u' ', 0, 0) },
            { QStringLiteral("id_naprav"), naprav } });
    }
    return rows;
}

} // namespace

std::optional<Reply> answerGoodsSearch(const QString& provider, const QVariantMap& params, Scenario& scenario)
{
    const bool goods = isProvider(provider, "name_good_OP");
    if (!goods && !isProvider(provider, "get_sessions_OP"))
        return std::nullopt;
    const auto book = scenario.bidBook();
    if (!book)
        return std::nullopt;
    const QString text = fieldValue(params, QStringLiteral("vsNameGood")).toString();
    const QStringList catalogue = goodsCatalogue(*book);
    Reply reply;
    reply.result
        = goods ? goodsRows(catalogue, text) : sessionRows(*book, catalogue, text, sessionList(scenario));
    return reply;
}

} // namespace fakeexchange

/*
 * Keeps lots in memory and answers counted and paged view requests on them. Lots sit in vectors
 * keyed by archive flag, session and direction, while a second hash maps "id_good" to a place in
 * those vectors. A request string goes through parse() into a ViewQuery, which count() and page()
 * then apply to one of the vectors. The two hashes have to change together: addLot() and
 * removeLot() keep the places right, and the lookups by id follow them unchecked.
 */
#include "BidBook.h"

#include <QJsonArray>

#include <stdexcept>

namespace fakeexchange {
namespace {

const QString allBids = QStringLiteral("Все заявки");
const QString ownBids = QStringLiteral("Мои заявки");
const QString ownRejected = QStringLiteral("Мои заявки, отклоненные отделом");
const QString participantBids = QStringLiteral("Заявки участника торгов");
const QString analogPrefix = QStringLiteral("_analog: ");

// The kinds that need a trader id; parse() uses this to check which of the two request layouts may
// carry the kind.
bool isOwnKind(const QString& kind)
{
    return kind == ownBids || kind == ownRejected || kind == participantBids;
}

// A value as the client's filter cell would be compared with it: numbers with the decimal comma.
QString valueText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        // Whole numbers lose the fraction part, so 12.0 is compared as "12", while 12.5 becomes
        // "12,5".
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15).replace(u'.', u',');
    }
    return value.toString();
}

// Finds a field without regard to case. A missing field gives an invalid QVariant, which callers
// read as 0 or empty text.
QVariant rowValue(const QVariantMap& row, const QString& name)
{
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    }
    return {};
}

QVariantMap lotRow(const QJsonObject& json)
{
    // These keys are kept in HeldLot's own members, so they must not show up as fields of the view
    // row.
    QJsonObject row = json;
    for (const char* service : { "direction", "rejected", "subLots", "consignees" })
        row.remove(QLatin1String(service));
    return row.toVariantMap();
}

} // namespace

BidBook::BidBook(QList<Column> columns)
    : m_columns(std::move(columns))
{
}

QList<BidBook::Column> BidBook::columnsOfTemplate(const QVariantList& rows)
{
    QList<Column> columns;
    for (const QVariant& entry : rows) {
        const QVariantMap row = entry.toMap();
        // A template row without a visibility value reads as 0, which makes the column hidden.
        columns.append({ rowValue(row, QStringLiteral("name")).toString(),
            rowValue(row, QStringLiteral("visibility")).toInt() != 0 });
    }
    return columns;
}

BidBook BidBook::fromJson(const QJsonObject& bids, QList<Column> columns)
{
    BidBook book(std::move(columns));
    for (const char* part : { "current", "archive" }) {
        const QJsonObject sessions = bids.value(QLatin1String(part)).toObject();
        for (auto it = sessions.begin(); it != sessions.end(); ++it) {
            bool isNumber = false;
            const int session = it.key().toInt(&isNumber);
            // Session keys are JSON object names and so text; a key such as "12a" stops the load
            // instead of being filed under session 0.
            if (!isNumber)
                throw std::runtime_error("bids: session \"" + it.key().toStdString() + "\" is not a number");
            for (const QJsonValue& entry : it->toArray()) {
                const QJsonObject json = entry.toObject();
                HeldLot lot;
                lot.row = lotRow(json);
                lot.direction = json.value(QStringLiteral("direction")).toString();
                lot.rejected = json.value(QStringLiteral("rejected")).toBool();
                // The trader stays a field of the row and is also copied out, so that keeps() need
                // not search the row for each lot.
                lot.trader = rowValue(lot.row, QStringLiteral("id_trader")).toInt();
                for (const QJsonValue& sub : json.value(QStringLiteral("subLots")).toArray())
                    lot.subLots.append(sub.toObject().toVariantMap());
                for (const QJsonValue& consignee : json.value(QStringLiteral("consignees")).toArray())
                    lot.consignees.append(consignee.toObject().toVariantMap());
                book.addLot(qstrcmp(part, "archive") == 0, session, std::move(lot));
            }
        }
    }
    return book;
}

void BidBook::addLot(bool archive, int session, HeldLot lot)
{
    // The key copies the direction before the lot is moved from on the way into the vector.
    const Key key { archive, session, lot.direction };
    std::vector<HeldLot>& lots = m_lots[key];
    lots.push_back(std::move(lot));
    // The lots before it keep their places: only the new one is indexed.
    indexLot(key, lots.size() - 1);
}

void BidBook::indexLot(const Key& key, size_t l)
{
    const HeldLot& lot = m_lots[key][l];
    // The third lot of a list with two sub-lots gets the places (2, -1), (2, 0) and (2, 1).
    // insert() replaces an earlier place for the same id, which is what lets removeLot() call this
    // again for lots that moved.
    m_byId.insert(rowValue(lot.row, QStringLiteral("id_good")).toInt(), { key, l, -1 });
    for (qsizetype i = 0; i < lot.subLots.size(); ++i)
        m_byId.insert(rowValue(lot.subLots.at(i), QStringLiteral("id_good")).toInt(), { key, l, int(i) });
}

QStringList BidBook::filteredColumns(const QString& kind) const
{
    QStringList names;
    for (const Column& column : m_columns) {
        // The analogues column has no ordinary filter cell: its text comes in a separate prefixed
        // field that parse() reads after the filters.
        if (!column.visible
            || column.name.compare(QStringLiteral("IS_TRADE_ANALOGUES"), Qt::CaseInsensitive) == 0)
            continue;
        // The rejection reason has a cell in the rejected kind and in no other, so the number of
        // fields expected depends on the kind.
        if (column.name.compare(QStringLiteral("REASON_REJECTION"), Qt::CaseInsensitive) == 0
            && kind != ownRejected)
            continue;
        names.append(column.name);
    }
    return names;
}

std::optional<ViewQuery> BidBook::parse(const QString& params) const
{
    const QStringList fields = params.split(u';');
    // session; direction; trader; kind | kind; ; filters…; [analog;] current session; (trailing)
    if (fields.size() < 7 || !fields.constLast().isEmpty())
        return std::nullopt;
    ViewQuery query;
    bool isNumber = false;
    query.session = fields.at(0).toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    query.direction = fields.at(1);
    // An empty fourth field marks the layout without a trader, where the third field is the kind.
    // Otherwise the third is the trader id and the fourth the kind.
    if (fields.at(3).isEmpty()) {
        query.kind = fields.at(2);
        // A kind that needs a trader is refused here, since keeps() applies the trader and
        // rejection tests only when the query has a trader.
        if (isOwnKind(query.kind.trimmed()))
            return std::nullopt;
    } else {
        query.trader = fields.at(2).toInt(&isNumber);
        query.kind = fields.at(3);
        if (!isNumber || !isOwnKind(query.kind))
            return std::nullopt;
    }
    const QStringList columns = filteredColumns(query.kind);
    // Four leading fields are taken off; what remains is the filters, an optional analog field,
    // the current session and the empty trailing field. With three filtered columns that is 5 or
    // 6, so the string must have 9 or 10 fields. A semicolon typed into a filter shifts this
    // count.
    const qsizetype rest = fields.size() - 4;
    if (rest != columns.size() + 2 && rest != columns.size() + 3)
        return std::nullopt;
    for (qsizetype i = 0; i < columns.size(); ++i)
        query.filters.append({ columns.at(i), fields.at(4 + i) });
    if (rest == columns.size() + 3) {
        const QString analog = fields.at(4 + columns.size());
        if (!analog.startsWith(analogPrefix))
            return std::nullopt;
        query.analogFilter = analog.mid(analogPrefix.size());
    }
    // Counted from the end, so the position is the same with and without the analog field.
    query.currentSession = fields.at(fields.size() - 2);
    return query;
}

bool BidBook::plainQuery(const ViewQuery& query)
{
    // True when keeps() would accept every lot, so count() and page() can skip the scan. Blank
    // text has to be judged as in keeps(), by trimming, or the two paths would disagree.
    if (query.trader || (query.analogFilter && !query.analogFilter->trimmed().isEmpty()))
        return false;
    for (const auto& filter : query.filters) {
        if (!filter.second.trimmed().isEmpty())
            return false;
    }
    return true;
}

bool BidBook::keeps(const HeldLot& lot, const ViewQuery& query) const
{
    if (query.trader) {
        if (lot.trader != *query.trader)
            return false;
        if (query.kind == ownRejected && !lot.rejected)
            return false;
    }
    auto contains = [&](const QString& column, const QString& text) {
        const QString wanted = text.trimmed();
        if (wanted.isEmpty())
            return true;
        if (valueText(rowValue(lot.row, column)).contains(wanted, Qt::CaseInsensitive))
            return true;
        // Each filter is tested separately, so one may match the lot's own row and another a
        // sub-lot, and the lot is still kept.
        for (const QVariantMap& sub : lot.subLots) {
            if (valueText(rowValue(sub, column)).contains(wanted, Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    for (const auto& filter : query.filters) {
        if (!contains(filter.first, filter.second))
            return false;
    }
    return !query.analogFilter || contains(QStringLiteral("IS_TRADE_ANALOGUES"), *query.analogFilter);
}

const std::vector<HeldLot>* BidBook::lotsFor(const ViewQuery& query, bool archive) const
{
    // The pointer leads into the book's own storage, so it must not be held across addLot() or
    // removeLot(). constFind() also avoids creating an empty list for an unknown key.
    const auto it = m_lots.constFind(Key { archive, query.session, query.direction });
    return it == m_lots.constEnd() ? nullptr : &*it;
}

int BidBook::count(const ViewQuery& query, bool archive) const
{
    const std::vector<HeldLot>* lots = lotsFor(query, archive);
    if (!lots)
        return 0;
    if (plainQuery(query))
        return int(lots->size());
    int found = 0;
    for (const HeldLot& lot : *lots)
        found += keeps(lot, query) ? 1 : 0;
    return found;
}

QVariantList BidBook::page(const ViewQuery& query, bool archive, int first, int last) const
{
    QVariantList rows;
    const std::vector<HeldLot>* lots = lotsFor(query, archive);
    if (!lots)
        return rows;
    first = std::max(first, 1);
    auto take = [&rows](const HeldLot& lot) {
        rows.append(lot.row);
        for (const QVariantMap& sub : lot.subLots)
            rows.append(sub);
    };
    if (plainQuery(query)) {
        // No lot is filtered out here, so the lot's number is its index plus one and the page can
        // be cut out directly.
        for (qsizetype i = first - 1; i < last && i < qsizetype(lots->size()); ++i)
            take((*lots)[size_t(i)]);
        return rows;
    }
    // Numbers count the kept lots, as count() does, not places in the list. If the lots at indexes
    // 1, 4 and 6 are kept, page 2 to 3 gives those at 4 and 6.
    int ordinal = 0;
    for (const HeldLot& lot : *lots) {
        if (!keeps(lot, query))
            continue;
        ++ordinal;
        if (ordinal > last)
            break;
        if (ordinal >= first)
            take(lot);
    }
    return rows;
}

std::optional<QVariantMap> BidBook::row(int idGood) const
{
    const auto it = m_byId.constFind(idGood);
    if (it == m_byId.constEnd())
        return std::nullopt;
    // The place is followed without a check, because an id leaves the index together with its lot.
    const HeldLot& lot = m_lots.constFind(it->key)->at(it->lot);
    return it->subLot < 0 ? lot.row : lot.subLots.at(it->subLot);
}

const HeldLot* BidBook::lot(int idGood) const
{
    const auto it = m_byId.constFind(idGood);
    // An id that belongs to a sub-lot is refused here; lotHolding() accepts it.
    return it == m_byId.constEnd() || it->subLot >= 0 ? nullptr : lotHolding(idGood);
}

const HeldLot* BidBook::lotHolding(int idGood) const
{
    const auto it = m_byId.constFind(idGood);
    if (it == m_byId.constEnd())
        return nullptr;
    return &m_lots.constFind(it->key)->at(it->lot);
}

bool BidBook::removeLot(int idGood)
{
    const auto found = m_byId.constFind(idGood);
    if (found == m_byId.constEnd() || found->subLot >= 0)
        return false;
    // Copied out, because removing ids from the index below invalidates the iterator.
    const Place place = *found;
    // Indexes, not pointers: the lots may be shared with a copy of the book until this change.
    std::vector<HeldLot>& lots = m_lots[place.key];
    m_byId.remove(idGood);
    // The sub-lots' ids must be read before the erase destroys the lot that lists them.
    for (const QVariantMap& sub : lots[place.lot].subLots)
        m_byId.remove(rowValue(sub, QStringLiteral("id_good")).toInt());
    lots.erase(lots.begin() + qsizetype(place.lot));
    // The lots after it moved up one place.
    for (size_t l = place.lot; l < lots.size(); ++l)
        indexLot(place.key, l);
    return true;
}

void BidBook::forEachLot(
    bool archive, const std::function<void(int session, const HeldLot& lot)>& visit) const
{
    for (auto it = m_lots.constBegin(); it != m_lots.constEnd(); ++it) {
        if (it.key().archive != archive)
            continue;
        for (const HeldLot& held : *it)
            visit(it.key().session, held);
    }
}

} // namespace fakeexchange

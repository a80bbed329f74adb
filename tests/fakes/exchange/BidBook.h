#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace fakeexchange {

// One lot of the exchange's bid views: its row (the fields of "odpViewN"), its sub-lots, the
// direction it trades in, whether the exchange's department rejected it, and the consignees stored
// with it (the rows of "opGetFirmsCargoData"). A lot taken through "WriteLot" also keeps what
// loading it back needs: each row (top row, then positions) as the (field id, value) pairs it came
// in, and its 13 payment-terms strings.
struct HeldLot {
    QVariantMap row;
    QList<QVariantMap> subLots;
    QList<QVariantMap> consignees;
    QList<QStringList> sentRows;
    QStringList paymentTerms;
    QString direction;
    int trader = 0;
    bool rejected = false;
};

// What a view-parameter string asks for, read field by field.
struct ViewQuery {
    int session = 0;
    QString direction;
    QString kind;
    std::optional<int> trader; // sent with the own-bids and participant kinds
    QList<std::pair<QString, QString>> filters; // column name, typed text
    std::optional<QString> analogFilter;
    QString currentSession;
};

// The bids the exchange holds for its views: per session, current or archived, the lots in their
// order. Answers the count and page requests the way the exchange does: the view-parameter string is
// read by position against the view template's columns, so a field is always the field the client
// meant; "Мои заявки" and the participant kind keep the trader's lots, the rejected kind the trader's
// rejected lots; a filter keeps the lots whose column (or a sub-lot's) contains its text, without
// regard to case; the count is of lots, and a page is the lots numbered first to last (from 1; a
// first number of 0 counts as 1), each followed by its sub-lots.
class BidBook {
public:
    // Columns of the view template in order: name and visibility.
    struct Column {
        QString name;
        bool visible = false;
    };

    explicit BidBook(QList<Column> columns);

    // Reads "bids": {"current"|"archive": {"<session>": [lot, ...]}} where a lot is its row with
    // "direction", "rejected", "subLots" and "consignees" beside the fields. Throws std::runtime_error on bad
    // data.
    static BidBook fromJson(const QJsonObject& bids, QList<Column> columns);
    // The template's columns from the rows of an "odpUniViewTemplate" reply.
    static QList<Column> columnsOfTemplate(const QVariantList& rows);

    void addLot(bool archive, int session, HeldLot lot);

    // The query a view-parameter string makes; nothing when it does not have the fields the
    // template's columns call for.
    std::optional<ViewQuery> parse(const QString& params) const;

    int count(const ViewQuery& query, bool archive) const;
    // Rows of the lots numbered first to last, each followed by its sub-lots.
    QVariantList page(const ViewQuery& query, bool archive, int first, int last) const;

    // The row of the lot or sub-lot with that "id_good"; nothing when the book has none.
    std::optional<QVariantMap> row(int idGood) const;
    // The lot whose own "id_good" that is (a sub-lot's is not); nullptr when the book has none.
    const HeldLot* lot(int idGood) const;
    // The lot of that "id_good" or the lot of the sub-lot of that "id_good"; nullptr when none.
    const HeldLot* lotHolding(int idGood) const;
    // Takes the lot of that "id_good" out of the book with its sub-lots; false when there is none.
    bool removeLot(int idGood);
    // Visits every lot held, current or archived, with its session, in no particular order.
    void forEachLot(bool archive, const std::function<void(int session, const HeldLot& lot)>& visit) const;

private:
    struct Key {
        bool archive;
        int session;
        QString direction;
        bool operator==(const Key& other) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed)
    {
        return qHashMulti(seed, key.archive, key.session, key.direction);
    }

    // The columns whose filter cells the client sends for that view kind, in order.
    QStringList filteredColumns(const QString& kind) const;
    bool keeps(const HeldLot& lot, const ViewQuery& query) const;
    static bool plainQuery(const ViewQuery& query);
    // Lots held for the query's session and direction, in order.
    const std::vector<HeldLot>* lotsFor(const ViewQuery& query, bool archive) const;
    // Indexes the lot at that place of its list, and its sub-lots, by "id_good".
    void indexLot(const Key& key, size_t lot);

    QList<Column> m_columns;
    QHash<Key, std::vector<HeldLot>> m_lots;
    struct Place {
        Key key;
        size_t lot = 0;
        int subLot = -1; // -1: the lot itself
    };
    QHash<int, Place> m_byId; // lots and sub-lots by "id_good"
};

} // namespace fakeexchange

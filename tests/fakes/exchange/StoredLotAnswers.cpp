#include "StoredLotAnswers.h"

#include "BidBook.h"
#include "FieldLookup.h"

#include <QJsonArray>
#include <QJsonObject>

#include <array>

namespace fakeexchange {

namespace {

// The payment terms' fields in the order their strings arrive; the first 11 are numbers.
const std::array<const char*, 13> kPaymentTermsFields { "deliveries", "prepayment", "prepayment_term",
    "prepayment_moment", "prepayment_day", "deferred_1", "deferred_term_1", "deferred_2", "deferred_term_2",
    "deferred_moment", "deferred_day", "prepayment_date", "deferred_date" };
constexpr int kNumberFields = 11;

QVariant storedText(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

const HeldLot* keptLot(const QVariantMap& params, const QString& idName, Scenario& scenario)
{
    const auto book = scenario.bidBook();
    if (!book)
        return nullptr;
    const HeldLot* lot = book->lot(fieldValue(params, idName).toInt());
    return lot && !lot->sentRows.isEmpty() ? lot : nullptr;
}

// The field numbers answered for a row of C columns (its values at 2c + 1): field n for each column
// n - 1 the row filled, taking column n along as its code; then fields over empty columns only, up to
// `perRow`, so that the padding empties nothing the row holds.
QList<int> answeredFields(const QStringList& pairs, int perRow)
{
    const int columns = int(pairs.size()) / 2;
    const auto filled = [&pairs](int column) { return !pairs.at(2 * column + 1).isEmpty(); };
    QList<int> fields;
    QList<bool> covered(columns, false);
    for (int c = 0; c < columns && fields.size() < perRow; ++c) {
        if (covered.at(c) || (!filled(c) && (c + 1 >= columns || !filled(c + 1))))
            continue;
        fields.append(c + 1);
        covered[c] = true;
        if (c + 1 < columns)
            covered[c + 1] = true;
    }
    for (int c = 0; c < columns && fields.size() < perRow; ++c) {
        if (covered.at(c) || (c + 1 < columns && covered.at(c + 1)))
            continue;
        fields.append(c + 1);
        covered[c] = true;
        if (c + 1 < columns)
            covered[c + 1] = true;
    }
    return fields;
}

Reply editLotReply(const HeldLot& lot)
{
    QVariantList answer;
    for (const QStringList& pairs : lot.sentRows) {
        const int columns = int(pairs.size()) / 2;
        for (const int n : answeredFields(pairs, (columns - 6) / 2)) {
            answer.append(QVariantMap { { QStringLiteral("field_number"), n },
                { QStringLiteral("field_data"), storedText(pairs.at(2 * (n - 1) + 1)) },
                { QStringLiteral("code_nsi"), n < columns ? storedText(pairs.at(2 * n + 1)) : QVariant() } });
        }
    }
    Reply reply;
    reply.result = answer;
    return reply;
}

Reply paymentTermsReply(const HeldLot& lot)
{
    QVariantMap row;
    for (int f = 0; f < int(kPaymentTermsFields.size()) && f < lot.paymentTerms.size(); ++f) {
        const QString& text = lot.paymentTerms.at(f);
        row.insert(QString::fromLatin1(kPaymentTermsFields.at(f)),
            f < kNumberFields && !text.isEmpty() ? QVariant(text.toInt()) : storedText(text));
    }
    Reply reply;
    reply.result = QVariantList { row };
    return reply;
}

bool isProvider(const QString& provider, const char* name)
{
    return provider.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A view field as stored: its value, or what the table of that name gives for it (Null when the
// table has no entry).
QVariant storedViewValue(const QVariant& viewValue, const QJsonObject& tables, const QString& table)
{
    if (viewValue.isNull())
        return {};
    const QString text = viewValue.toString();
    if (table.isEmpty())
        return text;
    const QJsonValue looked = tables.value(table).toObject().value(text);
    return looked.isString() ? QVariant(looked.toString()) : QVariant();
}

// One row of a viewed lot: the pattern's entries, with the view fields of `row` put in (falling back
// on the lot's own row, and its direction, for the fields a sub-lot's row does not carry);
// "hasSubLots" is "1" on the top row of a lot with sub-lots and Null on every other row.
void appendViewedRow(
    QVariantList& answer, const QJsonObject& viewedLots, const HeldLot& lot, const QVariantMap& row)
{
    const QJsonObject tables = viewedLots.value(QStringLiteral("tables")).toObject();
    const bool topRow = &row == &lot.row;
    const auto viewField = [&](const QString& name) {
        if (name == QLatin1String("hasSubLots"))
            return topRow && !lot.subLots.isEmpty() ? QVariant(QStringLiteral("1")) : QVariant();
        if (row.contains(name))
            return row.value(name);
        if (lot.row.contains(name))
            return lot.row.value(name);
        return name == QLatin1String("direction") ? QVariant(lot.direction) : QVariant();
    };
    for (const QJsonValue& item : viewedLots.value(QStringLiteral("row")).toArray()) {
        const QJsonObject entry = item.toObject();
        QVariant data = entry.value(QStringLiteral("field_data")).toVariant();
        QVariant code = entry.value(QStringLiteral("code_nsi")).toVariant();
        const QString from = entry.value(QStringLiteral("from")).toString();
        if (!from.isEmpty()) {
            const QVariant viewValue = viewField(from);
            data = storedViewValue(viewValue, tables, entry.value(QStringLiteral("lookup")).toString());
            if (entry.contains(QStringLiteral("codeLookup")))
                code = storedViewValue(
                    viewValue, tables, entry.value(QStringLiteral("codeLookup")).toString());
        }
        answer.append(QVariantMap {
            { QStringLiteral("field_number"), entry.value(QStringLiteral("field_number")).toInt() },
            { QStringLiteral("field_data"), data }, { QStringLiteral("code_nsi"), code } });
    }
}

} // namespace

std::optional<Reply> answerViewedLot(const QString& provider, const QVariantMap& params, Scenario& scenario)
{
    const bool editLot = isProvider(provider, "odpGetDBEditLot");
    const bool paymentTerms = isProvider(provider, "get_usl_opl_db_OP");
    if (!editLot && !paymentTerms)
        return std::nullopt;
    const auto book = scenario.bidBook();
    const auto viewedLots = scenario.viewedLots();
    const HeldLot* lot = book && viewedLots
        ? book->lot(
            fieldValue(params, editLot ? QStringLiteral("VSIDGOOD") : QStringLiteral("viIdGood")).toInt())
        : nullptr;
    Reply reply;
    if (!lot) {
        reply.result = QVariantList();
        if (editLot)
            reply.out.insert(QStringLiteral("vsRetStr"), QStringLiteral("Лот не найден"));
        return reply;
    }
    if (paymentTerms) {
        reply.result
            = QVariantList { viewedLots->value(QStringLiteral("paymentTerms")).toObject().toVariantMap() };
        return reply;
    }
    QVariantList answer;
    appendViewedRow(answer, *viewedLots, *lot, lot->row);
    for (const QVariantMap& subLot : lot->subLots)
        appendViewedRow(answer, *viewedLots, *lot, subLot);
    reply.result = answer;
    reply.out.insert(QStringLiteral("vsRetStr"), QString());
    return reply;
}

std::optional<Reply> answerStoredLot(const QString& provider, const QVariantMap& params, Scenario& scenario)
{
    if (provider.compare(QStringLiteral("odpGetDBEditLot"), Qt::CaseInsensitive) == 0) {
        if (const HeldLot* lot = keptLot(params, QStringLiteral("VSIDGOOD"), scenario))
            return editLotReply(*lot);
    }
    if (provider.compare(QStringLiteral("get_usl_opl_db_OP"), Qt::CaseInsensitive) == 0) {
        if (const HeldLot* lot = keptLot(params, QStringLiteral("viIdGood"), scenario))
            return paymentTermsReply(*lot);
    }
    return std::nullopt;
}

} // namespace fakeexchange

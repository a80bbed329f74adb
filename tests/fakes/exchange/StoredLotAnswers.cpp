#include "StoredLotAnswers.h"

#include "BidBook.h"
#include "FieldLookup.h"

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

} // namespace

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

/*
 * Keeps the payment terms of each lot as one record in a borrowed data set and turns them into the
 * strings that are sent. One table of field names and member pointers drives reading, writing and
 * sending, so the three agree on names and order. Lots are looked up through rowOf, where a
 * negative row means no record: put and add then create one, while terms and wireArray answer with
 * empty terms. The data set is held by reference and must outlive the store.
 */
#include "bidloader/entryform/frames/PaymentTermsStore.h"

#include "dataset/ClientDataSet.h"
#include "platform/Error.h"

#include <array>

namespace {

using Number = std::optional<int> PaymentTerms::*;
using Text = QString PaymentTerms::*;

// The fields a lot sends, in the order they travel; each is a number or a text.
struct Field {
    const char16_t* name;
    // Exactly one of the two pointers is set in each row of kFields; the loops test number and
    // take text when it is null.
    Number number;
    Text text;
};

// wireArray emits the fields in this order, so moving a row changes the position at which a value
// is sent.
const std::array<Field, 13> kFields { {
    { u"deliveries", &PaymentTerms::deliveries, nullptr },
    { u"prepayment", &PaymentTerms::prepayment, nullptr },
    { u"prepayment_term", &PaymentTerms::prepayment_term, nullptr },
    { u"prepayment_moment", &PaymentTerms::prepayment_moment, nullptr },
    { u"prepayment_day", &PaymentTerms::prepayment_day, nullptr },
    { u"deferred_1", &PaymentTerms::deferred_1, nullptr },
    { u"deferred_term_1", &PaymentTerms::deferred_term_1, nullptr },
    { u"deferred_2", &PaymentTerms::deferred_2, nullptr },
    { u"deferred_term_2", &PaymentTerms::deferred_term_2, nullptr },
    { u"deferred_moment", &PaymentTerms::deferred_moment, nullptr },
    { u"deferred_day", &PaymentTerms::deferred_day, nullptr },
    { u"prepayment_date", nullptr, &PaymentTerms::prepayment_date },
    { u"deferred_date", nullptr, &PaymentTerms::deferred_date },
} };

constexpr QStringView kLotKey = u"id_good";

std::optional<int> numberOf(const QVariant& value, const char16_t* field)
{
    // An empty string is not a null QVariant, so it needs its own test; both mean an empty field.
    // "12" gives 12, while "abc" throws an error that names the field.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return std::nullopt;
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    if (!isNumber)
        throw platform::Error(QStringLiteral("The payment terms' field %1 holds \"%2\", not an integer")
                                  .arg(QString::fromUtf16(field), value.toString()));
    return number;
}

template<typename ValueOf> PaymentTerms readTerms(const ValueOf& valueOf)
{
    PaymentTerms terms;
    for (const Field& field : kFields) {
        const QVariant value = valueOf(QStringView(field.name));
        if (field.number)
            terms.*field.number = numberOf(value, field.name);
        else
            terms.*field.text = value.isNull() ? QString() : value.toString();
    }
    return terms;
}

QVariant valueOf(const std::optional<int>& number)
{
    return number ? QVariant(*number) : QVariant();
}

} // namespace

PaymentTerms PaymentTerms::fromRow(const dataset::ClientDataSet& row)
{
    return readTerms([&row](QStringView name) { return row.value(name); });
}

PaymentTermsStore::PaymentTermsStore(dataset::ClientDataSet& records)
    : m_records(records)
{
    // One record per lot, found by its key however many lots the forms hold.
    m_records.setKeyField(kLotKey);
}

int PaymentTermsStore::rowOf(int lotKey) const
{
    return m_records.findKey(lotKey);
}

bool PaymentTermsStore::contains(int lotKey) const
{
    return rowOf(lotKey) >= 0;
}

void PaymentTermsStore::add(int lotKey)
{
    if (contains(lotKey))
        return;
    m_records.append();
    m_records.setValue(kLotKey, lotKey);
    m_records.post();
}

void PaymentTermsStore::remove(int lotKey)
{
    const int row = rowOf(lotKey);
    if (row < 0)
        return;
    m_records.setCurrentRow(row);
    m_records.deleteRecord();
}

PaymentTerms PaymentTermsStore::terms(int lotKey) const
{
    const int row = rowOf(lotKey);
    if (row < 0)
        return {};
    // Reads at the row found, without moving the current row as put and remove do.
    return readTerms(
        [this, row](QStringView name) { return m_records.valueAt(row, m_records.fieldNo(name)); });
}

void PaymentTermsStore::put(int lotKey, const PaymentTerms& terms)
{
    const int row = rowOf(lotKey);
    if (row < 0) {
        m_records.append();
        m_records.setValue(kLotKey, lotKey);
    } else {
        m_records.setCurrentRow(row);
        m_records.edit();
    }
    // Empty fields are written too, because the record may still hold values of terms put earlier.
    for (const Field& field : kFields) {
        if (field.number)
            m_records.setValue(QStringView(field.name), valueOf(terms.*field.number));
        else
            m_records.setValue(QStringView(field.name), terms.*field.text);
    }
    m_records.post();
}

QStringList PaymentTermsStore::wireArray(int lotKey) const
{
    const PaymentTerms stored = terms(lotKey);
    QStringList wire;
    // With deliveries 2, prepayment 30 and nothing else set, the result is "2", "30" and eleven
    // empty strings: an empty field keeps its place, so later ones do not shift.
    for (const Field& field : kFields) {
        if (field.number) {
            const std::optional<int>& number = stored.*field.number;
            wire.append(number ? QString::number(*number) : QString());
        } else {
            wire.append(stored.*field.text);
        }
    }
    return wire;
}

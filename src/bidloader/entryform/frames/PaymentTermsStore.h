#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace dataset {
class ClientDataSet;
}

// One lot's payment terms; an empty optional or text is an empty field.
struct PaymentTerms {
    std::optional<int> deliveries; // the delivery-volume option
    std::optional<int> prepayment; // share in percent
    std::optional<int> prepayment_term; // days, or a day of the month
    std::optional<int> prepayment_moment;
    std::optional<int> prepayment_day; // day kind: 1 banking, 2 calendar
    std::optional<int> deferred_1; // share in percent
    std::optional<int> deferred_term_1;
    std::optional<int> deferred_2;
    std::optional<int> deferred_term_2;
    std::optional<int> deferred_moment;
    std::optional<int> deferred_day;
    QString prepayment_date; // "dd.mm.yyyy"
    QString deferred_date;

    bool operator==(const PaymentTerms&) const = default;

    // The terms of the current row of an answer of the exchange, read by field name.
    static PaymentTerms fromRow(const dataset::ClientDataSet& row);
};

// The payment terms of the lots being edited, one record per lot keyed by the lot's local "id_good",
// over the data module's record set. A lot's record changes only as a whole.
class PaymentTermsStore {
public:
    explicit PaymentTermsStore(dataset::ClientDataSet& records);

    bool contains(int lotKey) const;
    // A record with no terms yet; a lot that has one keeps it.
    void add(int lotKey);
    void remove(int lotKey);
    // The lot's terms; none filled when it has no record.
    PaymentTerms terms(int lotKey) const;
    // Replaces the lot's terms (a lot without a record gets one).
    void put(int lotKey, const PaymentTerms& terms);
    // The thirteen strings the lot sends: integers as decimal digits, empty fields empty, dates as
    // stored; thirteen empty strings for a lot without a record.
    QStringList wireArray(int lotKey) const;

private:
    int rowOf(int lotKey) const;

    dataset::ClientDataSet& m_records;
};

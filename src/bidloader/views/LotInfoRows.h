#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The rows of the lot information list: the lot's fields as the exchange describes them, with the
// value-added-tax amounts worked out here from the volume, the start price and the tax rate.
struct LotInfoField {
    QString name; // field code
    QString caption;
    QVariant data; // "field_data"
};

struct LotInfoRow {
    QString caption;
    QString value;
};

struct LotInfoRules {
    QVariant precision; // the lot's "PRECISION"; Null counts as 2
    bool showAnalog = false; // session type 4 and a lot traded with analogs
    bool showBuyers = false; // address-deal stage in the current-bids view
};

// The fields in order; "LOT_VALUE", "START_PRICE" and "ACT" are remembered for the tax rows that
// follow them. A derived amount whose inputs are missing shows "-". A number that does not read
// raises std::invalid_argument.
QList<LotInfoRow> lotInfoRows(const QList<LotInfoField>& fields, const LotInfoRules& rules);

// The tax rate of an "ACT" text: without "%" and trimmed when it holds "%"; otherwise Null.
QVariant StripPercent(const QVariant& act);

// The six rows of the participant list from the six fields of the participant record; the client's
// rows stay empty when its registration number is the participant's own.
QList<LotInfoRow> participantRows(const QList<QVariant>& fields);

#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// The derived prices of a bid row, from its inputs as the cells hold them (texts with "," or
// numbers; invalid QVariant for an empty cell).
struct PriceInputs {
    QVariant precision; // Null counts as 2
    QVariant startPrice;
    QVariant lotValue;
    QVariant currency; // only tested for being filled
    QVariant vatRate; // percent; Null or empty: no VAT
    QVariant stepPercent; // the session's price-step percentage
    bool sessionType12 = false; // no price step in sessions of type 12
};

struct PriceOutputs {
    std::optional<QVariant> priceStep; // set when the step is to be written (a number, or Null)
    bool totals = false; // whether the three values below are to be written
    QString withoutNds;
    QVariant sumNds; // a number, or invalid for Null
    QString withNds;
};

// Computes the price step and, with a volume and a currency, the values without and with VAT,
// each rounded to the row's precision. A number cell that does not read as a number counts as empty.
PriceOutputs computePrices(const PriceInputs& in);

// The minimum-price request of one row: the 32 strings, or the warning that stops it.
struct QuotaRequest {
    QStringList strings;
    QString warning; // empty: the request may be sent
};

// Builds the request from the row's cells (`cellText` gives a column's text, empty for Null) and
// checks it: the first empty element stops it, and so do several destination codes.
QuotaRequest fillQuotaRequest(
    const QString& sessionNumber, int bidType, const std::function<QString(const QString& column)>& cellText);

// Caption of an element of the request in the request's messages.
QString QuotaFieldCaption(int index);

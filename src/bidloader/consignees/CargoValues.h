#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

// Values of the exchange's consignee lists as the consignee records hold them: Null is an empty
// cell; a value that is not of the field's kind is a clear error naming the field.
namespace cargovalues {

QString text(const QVariant& value);
std::optional<int> optionalInt(const QVariant& value, QStringView field);
int requiredInt(const QVariant& value, QStringView field);
std::optional<double> optionalFloat(const QVariant& value, QStringView field);

} // namespace cargovalues

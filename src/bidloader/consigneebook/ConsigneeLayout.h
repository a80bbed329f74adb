#pragma once

#include <QString>

// The six columns of a consignee workbook, the same both ways; row 1 holds the headers.
namespace consigneebook {

constexpr int kRegNumberColumn = 1;
constexpr int kNameColumn = 2;
constexpr int kVolumeColumn = 3;
constexpr int kLocationColumn = 4;
constexpr int kFinanceColumn = 5;
constexpr int kContractKindColumn = 6;
constexpr int kColumnCount = 6;

inline const QString kHeaders[kColumnCount] = {
    QStringLiteral("Регистрационный номер"),
    QStringLiteral("Наименование грузополучателя"),
    QStringLiteral("Объем поставки"),
    QStringLiteral("Место поставки"),
    QStringLiteral("Источник финансирования"),
    QStringLiteral("Вид Договора"),
};

} // namespace consigneebook

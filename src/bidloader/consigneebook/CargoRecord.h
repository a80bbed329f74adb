#pragma once

#include <QString>

#include <optional>

// One consignee chosen for a lot: who receives the goods, how much, where, from which financing
// source and under which kind of contract. The fields keep the names of the consignee list's
// columns; an empty optional is an empty cell.
struct CargoRecord {
    std::optional<int> ID_FIN; // financing source (an ID_FINANCE of the goods group's list)
    QString NAME_FIRM;
    int ID_FIRM = 0;
    QString LOCATION; // place of delivery
    std::optional<double> CARGO_VALUE; // volume to be delivered
    int ID_GOOD = 0; // local identifier of the lot
    std::optional<int> IS_AGENCY_OK; // 1: "Договор поручения" may be chosen
    std::optional<int> IS_VISITOR_OK; // 1: "Посетитель торгов" may be chosen
    std::optional<int> Row_num; // row number in the exchange's list of available consignees
    QString NAME_DOC; // contract kind as text
    std::optional<int> ID_DOC; // contract kind code
    QString ed_izm; // unit of measure
    QString REG_NUMBER;

    bool operator==(const CargoRecord&) const = default;
};

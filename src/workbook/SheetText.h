#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace workbook {

// The cells of one sheet as the user sees them, as text: rows and columns count from 1, a cell that
// is missing or empty reads as "". Only non-empty cells are held, so a sparse sheet costs little.
class SheetText {
public:
    struct Row {
        int number = 0;
        std::vector<std::pair<int, QString>> cells; // by column, ascending
    };

    // The rows holding at least one non-empty cell, by number, ascending.
    const std::vector<Row>& rows() const { return m_rows; }
    // The highest row index the sheet has (0 for an empty sheet), whether or not its cells are empty.
    int lastRow() const { return m_lastRow; }
    QString cell(int row, int column) const;
    // The text of a cell of a row of rows(); "" when missing.
    static QString cellOf(const Row& row, int column);

    // For the readers: cells arrive row by row; finish() puts them in order.
    void noteRow(int number);
    void add(int row, int column, QString text);
    void finish();

private:
    std::vector<Row> m_rows;
    int m_lastRow = 0;
    bool m_ordered = true;
};

} // namespace workbook

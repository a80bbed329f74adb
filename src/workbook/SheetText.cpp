#include "workbook/SheetText.h"

#include <algorithm>

namespace workbook {

QString SheetText::cellOf(const Row& row, int column)
{
    const auto found = std::lower_bound(row.cells.begin(), row.cells.end(), column,
        [](const std::pair<int, QString>& cell, int wanted) { return cell.first < wanted; });
    return found != row.cells.end() && found->first == column ? found->second : QString();
}

QString SheetText::cell(int row, int column) const
{
    const auto found = std::lower_bound(
        m_rows.begin(), m_rows.end(), row, [](const Row& r, int wanted) { return r.number < wanted; });
    return found != m_rows.end() && found->number == row ? cellOf(*found, column) : QString();
}

void SheetText::noteRow(int number)
{
    m_lastRow = std::max(m_lastRow, number);
}

void SheetText::add(int row, int column, QString text)
{
    noteRow(row);
    if (text.isEmpty())
        return;
    if (m_rows.empty() || m_rows.back().number != row) {
        if (!m_rows.empty() && m_rows.back().number > row)
            m_ordered = false;
        m_rows.push_back(Row { row, {} });
    }
    auto& cells = m_rows.back().cells;
    if (!cells.empty() && cells.back().first >= column)
        m_ordered = false;
    cells.emplace_back(column, std::move(text));
}

void SheetText::finish()
{
    if (m_ordered)
        return;
    // Writers put rows and cells in order; a file that does not is read as a spreadsheet shows it:
    // rows by number, a cell given twice keeps its first value.
    std::stable_sort(
        m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.number < b.number; });
    std::vector<Row> merged;
    for (Row& row : m_rows) {
        if (!merged.empty() && merged.back().number == row.number) {
            auto& into = merged.back().cells;
            into.insert(into.end(), std::make_move_iterator(row.cells.begin()),
                std::make_move_iterator(row.cells.end()));
        } else {
            merged.push_back(std::move(row));
        }
    }
    for (Row& row : merged) {
        std::stable_sort(row.cells.begin(), row.cells.end(),
            [](const std::pair<int, QString>& a, const std::pair<int, QString>& b) {
                return a.first < b.first;
            });
        row.cells.erase(std::unique(row.cells.begin(), row.cells.end(),
                            [](const std::pair<int, QString>& a, const std::pair<int, QString>& b) {
                                return a.first == b.first;
                            }),
            row.cells.end());
    }
    m_rows = std::move(merged);
    m_ordered = true;
}

} // namespace workbook

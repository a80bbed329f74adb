#pragma once

#include "bidloader/entryform/UniCell.h"
#include "bidloader/entryform/UniColumn.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

// One answer row of a stored lot: one field of one row of the lot.
struct StoredLotField {
    int fieldNumber = 0; // the template's field number n: the value goes to column n - 1, the code to n
    QVariant data; // invalid: Null
    QVariant codeNsi; // invalid: Null
};

// A lot as it travels, for the columns of one template. Sending: each row (the lot's top row, then
// its positions) flattened into (field id, value) pairs in column order, every column included,
// visible or not. Loading: a stored lot's answer rows back into rows of cells. Pure: no widgets, no
// exchange.
class LotWireForm {
public:
    using Row = QList<UniCell>;

    explicit LotWireForm(QList<UniColumnSpec> columns);

    int columnCount() const { return int(m_columns.size()); }

    // The row as 2 × C strings: the column's "id" as decimal text, then the value's text.
    QStringList rowPairs(const std::function<UniCell(int column)>& cellAt) const;
    QStringList rowPairs(const Row& row) const;
    // The rows one after another: r × C × 2 strings.
    QStringList lotPairs(const QList<Row>& rows) const;
    // Appends the row's 2 × C strings to `pairs`; cellAt(n) gives the cell of the column whose index
    // is n, as a reference that lasts until it returns.
    template<typename CellAt> void appendRowPairs(QStringList& pairs, const CellAt& cellAt) const
    {
        // Sized once and filled in place: a lot's rows are hundreds of strings, each append of which
        // would check the list's room again.
        const qsizetype start = pairs.size();
        pairs.resize(start + 2 * m_columns.size());
        QString* out = pairs.data() + start;
        for (qsizetype c = 0; c < m_columns.size(); ++c) {
            const UniColumnSpec& column = m_columns.at(c);
            *out++ = m_fieldIds.at(c);
            // Most cells of a row are empty, and so is their text.
            const UniCell& cell = cellAt(column.index);
            if (!cell.isMissing())
                *out = wireText(column.kind, cell);
            ++out;
        }
    }
    // A cell's text on the wire: empty for Null, "dd.mm.yyyy" in a date column, otherwise the text
    // with the program's format settings ("True"/"False" for a Boolean); carriage returns removed,
    // line feeds made blanks.
    static QString wireText(EditorKind kind, const UniCell& cell);

    // Answer rows per row of a stored lot: half of (C - 6), the remainder dropped.
    int storedFieldsPerRow() const;
    // What is wrong with a stored lot's answer, in words for the log; empty when the form can hold
    // it whole: some rows, every row of the same length, every field's value within the columns (the
    // last column's field has no column for its code), every currency value a number.
    QString storedLotDefect(const QList<StoredLotField>& fields) const;
    // The rows of a stored lot, each C cells: the value of field n into column n - 1 (a number in a
    // currency column, read with "." as the decimal point), its code into column n. A short answer
    // gives only its whole rows; a field number outside the columns is left out. A currency value
    // that is not a number throws platform::Error.
    QList<Row> rowsOf(const QList<StoredLotField>& fields) const;

private:
    UniCell storedValue(const UniColumnSpec& column, const StoredLotField& field) const;

    QList<UniColumnSpec> m_columns;
    QStringList m_fieldIds; // each column's "id" as decimal text, in column order
};

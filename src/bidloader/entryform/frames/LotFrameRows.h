#pragma once

#include <QModelIndex>
#include <QStringView>
#include <QVariant>

// The rows of the table that hosts a frame, as the frame reads and writes them beside its own cell:
// further columns of a row by their template name, and the prices of a row worked out again. The
// bid-entry form that owns the frame answers, so a frame writes into the form it was opened from.
// A frame's writes are the program's, not edits of the user's: they follow no edit rules.
class LotFrameRows {
public:
    // The value of column `column` in `row`; invalid when the cell is empty or Null, or the form has
    // no such column.
    virtual QVariant rowValue(const QModelIndex& row, QStringView column) const = 0;
    // Writes the value; an invalid value makes the cell Null. A column the form lacks is no change.
    virtual void writeRowValue(const QModelIndex& row, QStringView column, const QVariant& value) = 0;
    // Works the row's derived prices out again after its volume changed.
    virtual void recomputePrices(const QModelIndex& row) = 0;

protected:
    ~LotFrameRows() = default;
};

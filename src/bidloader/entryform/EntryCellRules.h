#pragma once

#include "bidloader/entryform/UniColumn.h"

#include <QModelIndex>
#include <QString>

// What the editors of the bid table read of the form's rules: a column's description and the rules
// of a cell that follow from its row and the session. Nothing here changes the form.
class EntryCellRules {
public:
    // The description of column `column`; nullptr when the form has no such column.
    virtual const UniColumnSpec* columnSpec(int column) const = 0;
    // Whether a dictionary column takes typed text besides its list.
    virtual bool acceptsTypedText(int column) const = 0;
    // Decimals a currency cell edits with (kind 7 follows the row's "PRECISION").
    virtual int currencyDecimals(const QModelIndex& cell) const = 0;
    // Whether typed decimals of that currency cell are cut (a "BYR" lot, a precision after it).
    virtual bool cutsCurrencyDecimals(const QModelIndex& cell) const = 0;
    // The value to keep when the user leaves a currency cell with `value`.
    virtual double currencyValueKept(const QModelIndex& cell, double value) const = 0;
    // The text a currency cell shows.
    virtual QString currencyText(const QModelIndex& cell) const = 0;
    // Whether the volume cell is edited through the addresses-and-volumes frame.
    virtual bool editsVolumeInFrame(const QModelIndex& cell) const = 0;

protected:
    ~EntryCellRules() = default;
};

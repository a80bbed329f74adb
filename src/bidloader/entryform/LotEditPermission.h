#pragma once

#include <QModelIndex>

// Whether the user may change a cell of the bid table, asked before anything is written: the model
// asks it for its flags and for every edit and check toggle it is given.
class LotEditPermission {
public:
    // The editing rules of the cell's row and column.
    virtual bool mayEdit(const QModelIndex& cell) const = 0;
    // The user toggles the check box of `cell` to `checked`: the editing rules, and those of the
    // check boxes on top.
    virtual bool mayCheck(const QModelIndex& cell, bool checked) const = 0;

protected:
    ~LotEditPermission() = default;
};

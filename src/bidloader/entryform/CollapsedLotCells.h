#pragma once

#include "bidloader/entryform/UniCell.h"
#include "bidloader/entryform/UniColumn.h"

#include <QHash>
#include <QList>

#include <functional>

// What the top row of a collapsed lot shows over its own values, column by column: the totals of the
// aggregated columns with the lot's own value beside each (in the column after it), a blank in the
// position-level columns that are cleared while collapsed, and the goods-group name where the
// template asks for it. Computed from the cells' values, never from what they display; the lot's
// values are not touched.
//
// `cellAt(row, column)` gives row 0, the lot, and rows 1 to positionCount, its positions. A lot
// without positions shows nothing over its values.
QHash<int, UniCell> collapsedLotCells(const QList<UniColumnSpec>& columns, int positionCount,
    const std::function<UniCell(int row, int column)>& cellAt, const QString& goodsGroupName);

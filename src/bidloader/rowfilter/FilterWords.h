#pragma once

#include "bidloader/rowfilter/FilterColumn.h"
#include "bidloader/rowfilter/FilterTree.h"

#include <QList>
#include <QString>

namespace rowfilter {

// A filter in words, as the filter line under a grid reads it:
//   Наименование грузополучателя содержит 'ООО' и (Регистрационный номер начинается с '77' или ...)
// Empty for a filter without conditions. withCaptions false leaves the columns' captions out, as a
// filter row's cell tells the conditions of its own column.
QString filterWords(const FilterNode& node, const QList<FilterColumn>& columns, bool withCaptions = true);

} // namespace rowfilter

#pragma once

#include "bidloader/rowfilter/FilterColumn.h"
#include "bidloader/rowfilter/FilterTree.h"

#include <QList>

#include <optional>

class QWidget;

// The filter files' mask "Фильтры (*.flt)|*.flt" in the file dialog's own form, and the name a new
// file is offered under.
inline constexpr char16_t kFilterFileMask[] = u"Фильтры (*.flt)";
inline constexpr char16_t kNewFilterFileName[] = u"Новый.flt";

// Asks for a filter file and reads it for a list of these columns. Nothing when the user cancels
// or the file is refused; a refusal is told in a box.
std::optional<rowfilter::FilterNode> openFilterFile(
    QWidget* parent, const QList<rowfilter::FilterColumn>& columns);

// Asks for a name, offering "Новый.flt", and writes the filter there; a failure is told in a box.
void saveFilterFileAs(
    QWidget* parent, const rowfilter::FilterNode& root, const QList<rowfilter::FilterColumn>& columns);

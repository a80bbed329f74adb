#pragma once

#include "bidloader/rowfilter/FilterTree.h"

#include <QDialog>

#include <optional>

class ConditionEditor;
class QRadioButton;

namespace rowfilter {
class RowFilterProxy;
}

// "Пользовательский фильтр": up to two conditions on one column joined by "И" or "ИЛИ", opened
// from the column's filter cell with the column's present conditions.
class CustomFilterDialog : public QDialog {
    Q_OBJECT
public:
    CustomFilterDialog(const rowfilter::RowFilterProxy& proxy, int column, QWidget* parent);

    // The column's conditions as accepted; nothing when both were left empty.
    std::optional<rowfilter::FilterNode> result() const { return m_result; }

private:
    void load(const std::optional<rowfilter::FilterNode>& present);
    void accept() override;

    ConditionEditor* m_first = nullptr;
    ConditionEditor* m_second = nullptr;
    QRadioButton* m_and = nullptr;
    QRadioButton* m_or = nullptr;
    std::optional<rowfilter::FilterNode> m_result;
};

#pragma once

#include "bidloader/rowfilter/FilterTree.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

namespace rowfilter {
class RowFilterProxy;
}

// One condition as the filter dialogs edit it: the column (when it may be chosen), the operator of
// the column's type and its values, two for "между" joined by "и", a list divided by ";" for "в"
// and "не в". Values are offered from the column's cells. The parts are named "column",
// "operator", "value", "value2".
class ConditionEditor : public QWidget {
    Q_OBJECT
public:
    // withNone: the operator may be left empty, which means no condition.
    ConditionEditor(const rowfilter::RowFilterProxy& proxy, int column, bool columnChoice, bool withNone,
        QWidget* parent);

    void setCondition(const rowfilter::Condition& condition);
    // No operator chosen.
    bool isNone() const;
    // The condition; nothing when a value is one the column's type cannot hold.
    std::optional<rowfilter::Condition> condition() const;

private:
    int column() const;
    void fillOperators();
    void fillValues();
    void showValues();

    const rowfilter::RowFilterProxy& m_proxy;
    int m_fixedColumn;
    bool m_withNone;
    QComboBox* m_column = nullptr;
    QComboBox* m_operator = nullptr;
    QComboBox* m_value = nullptr;
    QLabel* m_and = nullptr;
    QComboBox* m_value2 = nullptr;
};

// "Неверное значение": a value the column's type cannot hold, told before a dialog takes it.
void showInvalidValue(QWidget* parent);

#pragma once

#include <QStyledItemDelegate>

class EntryCellRules;
class UniCell;

// Base of the bid table's delegates: they read the cell rules of the form and write through the
// model they edit, which tells the form's rules what was posted.
class UniDelegateBase : public QStyledItemDelegate {
    Q_OBJECT
public:
    UniDelegateBase(const EntryCellRules& rules, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_rules(rules)
    {
    }

protected:
    // Writes the edited value into the cell as an edit of the user's.
    static void post(QAbstractItemModel* model, const QModelIndex& index, const UniCell& value);
    // The cell as the model holds it, never-set and Null apart.
    static UniCell cellOf(const QModelIndex& index);
    // Tells the model of `index` what its editor did, with one of the model's reporting roles; for
    // editor events that come before the editor commits.
    static void report(const QModelIndex& index, const QVariant& value, int role);
    // Commits and closes `editor` once the event that closed its list is over.
    void finishLater(QWidget* editor) const;

    const EntryCellRules& m_rules;
};

#pragma once

#include <QStyledItemDelegate>

class TUniForm;
class UniCell;

// Base of the bid table's delegates: they know their form, to which they report what the user does.
class UniDelegateBase : public QStyledItemDelegate {
    Q_OBJECT
public:
    UniDelegateBase(TUniForm& form, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_form(form)
    {
    }

protected:
    // Writes the edited value into the cell and tells the form an edit was posted.
    void post(const QModelIndex& index, const UniCell& value) const;
    // Commits and closes `editor` once the event that closed its list is over.
    void finishLater(QWidget* editor) const;

    TUniForm& m_form;
};

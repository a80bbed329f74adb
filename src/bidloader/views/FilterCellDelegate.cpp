/*
 * Builds the editors of a filter line and carries their text to and from the model. createEditor
 * picks the widget from the column's description and ties its text signal to commitData, on which
 * the view calls setModelData; a value changed in the model returns through setEditorData. Both
 * transfers go by the editor's widget class, not by the column.
 */
#include "bidloader/views/FilterCellDelegate.h"

#include <QComboBox>
#include <QLineEdit>

FilterCellDelegate::FilterCellDelegate(const QList<ViewColumnInfo>& columns, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_columns(columns)
{
}

QWidget* FilterCellDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const ViewColumnInfo& column = m_columns.at(index.column());
    const QString name = QStringLiteral("filter_") + column.name;
    // createEditor is const while emitting commitData needs a non-const object.
    auto* self = const_cast<FilterCellDelegate*>(this);
    if (column.EditType == 1) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(name);
        edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        connect(edit, &QLineEdit::textEdited, self, [self, edit] { emit self->commitData(edit); });
        return edit;
    }
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(combo, &QComboBox::editTextChanged, self, [self, combo] { emit self->commitData(combo); });
    return combo;
}

void FilterCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // Each keystroke can come back from the model; setting equal text again would move the
        // cursor to the end while the user types.
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->currentText() != text)
            combo->setEditText(text);
    }
}

void FilterCellDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        text = edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    // A cleared editor stores an invalid QVariant, not an empty string.
    model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
}

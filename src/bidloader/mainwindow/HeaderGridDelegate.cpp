/*
 * Makes drop-down editors for three columns of the header grid and turns their opening and closing
 * into signals. The choices set on the delegate are copied into a combo when it is created, so a
 * later change shows only in the next editor. Qt calls createEditor, then setEditorData to select
 * the cell's text, and setModelData to write the chosen text back.
 */
#include "bidloader/mainwindow/HeaderGridDelegate.h"

#include "bidloader/look/DropDownCombo.h"

namespace {

DropDownCombo* listEditor(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = new DropDownCombo(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setReadOnly(false);
    combo->addItems(items);
    return combo;
}

} // namespace

HeaderGridDelegate::HeaderGridDelegate(
    int clientColumn, int agreementColumn, int branchColumn, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_clientColumn(clientColumn)
    , m_agreementColumn(agreementColumn)
    , m_branchColumn(branchColumn)
{
}

QWidget* HeaderGridDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& /*option*/, const QModelIndex& index) const
{
    // The editors are made in a const call, but what they tell is the delegate's to signal.
    auto* self = const_cast<HeaderGridDelegate*>(this);
    const int column = index.column();
    if (column == m_clientColumn) {
        DropDownCombo* combo = listEditor(parent, "ClientComboBox", m_clients);
        connect(combo, &DropDownCombo::initPopup, this, &HeaderGridDelegate::clientListOpening);
        connect(combo, &DropDownCombo::closeUp, this,
            [self, combo] { emit self->clientChosen(combo->currentText(), combo->currentIndex()); });
        return combo;
    }
    // While the agreement type is not offered, its column falls through to the null return below,
    // like any column without an editor.
    if (column == m_agreementColumn && m_agreementOffered)
        return listEditor(
            parent, "ClAgreementsComboBox", { QStringLiteral("Поручения"), QStringLiteral("Комиссии") });
    if (column == m_branchColumn) {
        DropDownCombo* combo = listEditor(parent, "FirmBranchComboBox", m_branches);
        // One handler serves both opening and closing, so branchChosen can come twice for one use
        // of the list, the first time with the branch shown before the choice.
        const auto chosen = [self, combo] { emit self->branchChosen(combo->currentText()); };
        connect(combo, &DropDownCombo::initPopup, this, chosen);
        connect(combo, &DropDownCombo::closeUp, this, chosen);
        return combo;
    }
    // With no editor Qt does not open the cell for editing, which is what makes it read-only.
    return nullptr;
}

void HeaderGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    // A cell text that is not in the list gives -1, so the combo opens with nothing selected.
    combo->setCurrentIndex(combo->findText(index.data().toString()));
}

void HeaderGridDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The model gets the item's text, not its row, to match the lookup by text in setEditorData.
    model->setData(index, qobject_cast<QComboBox*>(editor)->currentText());
}

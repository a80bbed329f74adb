#include "bidloader/mainwindow/HeaderGridDelegate.h"

#include "bidloader/look/DropDownCombo.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/mainwindow/GridColumn.h"
#include "bidloader/mainwindow/main_Form.h"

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

HeaderGridDelegate::HeaderGridDelegate(Tmain_Form* form)
    : QStyledItemDelegate(form)
    , m_form(form)
{
}

QWidget* HeaderGridDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& /*option*/, const QModelIndex& index) const
{
    Tmain_Form* form = m_form;
    const int column = index.column();
    if (column == form->ClientColumn->index()) {
        DropDownCombo* combo = listEditor(parent, "ClientComboBox", form->ClientComboBoxItems);
        connect(combo, &DropDownCombo::initPopup, form,
            [form] { runGuarded([&] { form->ClientComboBoxPropertiesInitPopup(); }); });
        connect(combo, &DropDownCombo::closeUp, form, [form, combo] {
            runGuarded(
                [&] { form->ClientComboBoxPropertiesCloseUp(combo->currentText(), combo->currentIndex()); });
        });
        return combo;
    }
    if (column == form->TypeAgreementColumn->index() && form->iShowAgreementsComboBox == 1)
        return listEditor(
            parent, "ClAgreementsComboBox", { QStringLiteral("Поручения"), QStringLiteral("Комиссии") });
    if (column == form->FirmBranchColumn->index()) {
        DropDownCombo* combo = listEditor(parent, "FirmBranchComboBox", form->FirmBranchComboBoxItems);
        const auto handler = [form, combo] {
            runGuarded([&] { form->FirmBranchComboBoxPropertiesCloseUp(combo->currentText()); });
        };
        connect(combo, &DropDownCombo::initPopup, form, handler);
        connect(combo, &DropDownCombo::closeUp, form, handler);
        return combo;
    }
    return nullptr;
}

void HeaderGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    combo->setCurrentIndex(combo->findText(index.data().toString()));
}

void HeaderGridDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, qobject_cast<QComboBox*>(editor)->currentText());
}

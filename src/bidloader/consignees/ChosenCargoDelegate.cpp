/*
 * Creates, fills and reads back the cell editors of the chosen-consignee grid. The three steps
 * recognise the editor by its widget type: a spin box is a volume, a combo box a coded choice, and
 * the rest is left to QStyledItemDelegate. Values travel through the model's edit role, so a
 * choice is passed as its code and not as its text.
 */
#include "bidloader/consignees/ChosenCargoDelegate.h"

#include "bidloader/consignees/ChosenCargoModel.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

namespace {

constexpr int kVolumeDecimals = 4;
constexpr double kVolumeBound = 1e12;

// The choices of a cell of the chosen list, through the proxies the grid shows it by.
QList<std::pair<int, QString>> choicesOf(QModelIndex index)
{
    // A sorted or filtered proxy numbers its rows differently from the list. Each proxy is
    // unwrapped in turn, since choices() uses the row to look up the consignee and would otherwise
    // offer another one's contract kinds.
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
        index = proxy->mapToSource(index);
    const auto* model = qobject_cast<const ChosenCargoModel*>(index.model());
    return model ? model->choices(index) : QList<std::pair<int, QString>>();
}

} // namespace

QWidget* ChosenCargoDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    switch (index.column()) {
    case ChosenCargoModel::CargoValue: {
        auto* volume = new QDoubleSpinBox(parent);
        volume->setObjectName(QStringLiteral("volumeEditor"));
        volume->setDecimals(kVolumeDecimals);
        // A negative volume can be typed: the list's check names it.
        volume->setRange(-kVolumeBound, kVolumeBound);
        volume->setGroupSeparatorShown(false);
        volume->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return volume;
    }
    case ChosenCargoModel::Location: {
        auto* location = new QLineEdit(parent);
        location->setObjectName(QStringLiteral("locationEditor"));
        // The same limit by which setData cuts the text, so nothing typed here is lost on saving.
        location->setMaxLength(ChosenCargoModel::kLocationLength);
        return location;
    }
    case ChosenCargoModel::IdFin:
    case ChosenCargoModel::NameDoc: {
        auto* choice = new QComboBox(parent);
        choice->setObjectName(QStringLiteral("choiceEditor"));
        // The list is white whatever the row's colour.
        choice->view()->setStyleSheet(QStringLiteral("background: white;"));
        // The code is kept as the item's data; setEditorData finds the item by it and setModelData
        // returns it.
        for (const auto& [code, text] : choicesOf(index))
            choice->addItem(text, code);
        return choice;
    }
    default: return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void ChosenCargoDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* volume = qobject_cast<QDoubleSpinBox*>(editor)) {
        // An empty volume opens as 0, and saving the editor then stores 0; the list's check treats
        // both as not filled. The spin box also rounds to its four decimals, so 1.23456 opens as
        // 1.2346.
        volume->setValue(value.toDouble());
    } else if (auto* choice = qobject_cast<QComboBox*>(editor)) {
        // Without a code, or with one the cell no longer offers (findData gives -1), nothing is
        // selected.
        choice->setCurrentIndex(value.isValid() ? choice->findData(value) : -1);
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void ChosenCargoDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* volume = qobject_cast<QDoubleSpinBox*>(editor)) {
        // Takes in text that is typed but not yet parsed, so that value() doesn't return the
        // previous number.
        volume->interpretText();
        model->setData(index, volume->value());
    } else if (auto* choice = qobject_cast<QComboBox*>(editor)) {
        // An empty choice leaves the cell as it was.
        if (choice->currentIndex() >= 0)
            model->setData(index, choice->currentData());
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

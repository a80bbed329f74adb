#include "bidloader/entryform/UniEditorsCombo.h"

#include "bidloader/entryform/UUniForm.h"
#include "bidloader/entryform/UniCell.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QTimer>

CheckComboBox::CheckComboBox(QWidget* parent)
    : DropDownCombo(parent)
{
    setModel(new QStandardItemModel(this));
    view()->viewport()->installEventFilter(this);
}

void CheckComboBox::addCheckItem(const QString& text, const QVariant& data)
{
    auto* item = new QStandardItem(text);
    item->setData(data, Qt::UserRole);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    static_cast<QStandardItemModel*>(model())->appendRow(item);
}

void CheckComboBox::setChecked(int item, bool checked)
{
    model()->setData(model()->index(item, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    update();
}

bool CheckComboBox::isChecked(int item) const
{
    return model()->index(item, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

QList<int> CheckComboBox::checkedItems() const
{
    QList<int> items;
    for (int i = 0; i < count(); ++i) {
        if (isChecked(i))
            items.append(i);
    }
    return items;
}

QString CheckComboBox::checkedText() const
{
    QStringList names;
    for (int i : checkedItems())
        names.append(itemText(i));
    return names.join(QLatin1Char(';'));
}

void CheckComboBox::restoreChecks(const QString& text)
{
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int item = findText(part);
        if (item >= 0)
            setChecked(item, true);
    }
}

bool CheckComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex item = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (item.isValid() && !isReadOnly()) {
            const bool checking = !isChecked(item.row());
            setChecked(item.row(), checking);
            if (checking && m_maxTextLength > 0 && checkedText().size() > m_maxTextLength)
                setChecked(item.row(), false);
        }
        return true; // the list stays open
    }
    return DropDownCombo::eventFilter(watched, event);
}

void CheckComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = checkedText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QWidget* UniComboDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const UniColumnSpec* described = m_form.columnSpec(index.column());
    const QPersistentModelIndex cell(index);
    if (described && described->kind == EditorKind::CheckCombo) {
        auto* combo = new CheckComboBox(parent);
        combo->setObjectName(QStringLiteral("CheckComboBox_Rep"));
        combo->setMaxTextLength(described->maxLength);
        connect(combo, &DropDownCombo::initPopup, this, [this, combo, cell] {
            if (cell.isValid())
                m_form.CheckComboInitPopup(cell, *combo);
        });
        connect(combo, &DropDownCombo::closeUp, this, [this, combo, cell] {
            if (cell.isValid())
                m_form.CheckComboCloseUp(cell, *combo);
            finishLater(combo);
        });
        QTimer::singleShot(0, combo, &QComboBox::showPopup);
        return combo;
    }
    auto* combo = new DropDownCombo(parent);
    combo->setObjectName(QStringLiteral("ComboBox"));
    const bool typed = m_form.acceptsTypedText(index.column());
    combo->setEditable(typed);
    combo->setReadOnly(!typed);
    if (typed && described && described->maxLength > 0)
        combo->lineEdit()->setMaxLength(described->maxLength);
    connect(combo, &DropDownCombo::initPopup, this, [this, combo, cell] {
        if (cell.isValid())
            m_form.ComboInitPopup(cell, *combo);
    });
    connect(combo, &QComboBox::currentTextChanged, this, [this, cell](const QString& text) {
        if (cell.isValid())
            m_form.ComboEditValueChanged(cell, text);
    });
    connect(combo, &DropDownCombo::closeUp, this, [this, combo, cell] {
        if (cell.isValid())
            m_form.ComboCloseUp(cell, *combo);
        finishLater(combo);
    });
    QTimer::singleShot(0, combo, &QComboBox::showPopup);
    return combo;
}

void UniComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<DropDownCombo*>(editor);
    if (qobject_cast<CheckComboBox*>(editor) || combo->count() > 0)
        return;
    // Until the list is loaded the editor shows the cell as it is.
    const QSignalBlocker blocker(combo);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty())
        combo->addItem(text, -1);
    if (combo->isEditable())
        combo->setEditText(text);
}

void UniComboDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    if (qobject_cast<CheckComboBox*>(editor))
        return; // the close-up wrote names and codes
    auto* combo = static_cast<DropDownCombo*>(editor);
    const QString text = combo->currentText();
    // A chosen name was written with its code at close-up; typed text is kept as typed.
    if (text != index.data(Qt::DisplayRole).toString() && (combo->isEditable() || combo->currentIndex() >= 0))
        post(index, text.isEmpty() ? UniCell::null() : UniCell::of(text));
    else
        m_form.cxTreeList1Edited(index);
}

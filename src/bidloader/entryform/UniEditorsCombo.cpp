/*
 * Edits dictionary cells through a drop-down list, either one entry with its code or several
 * checked ones. createEditor returns the combo and opens its list once control is back in the
 * event loop. The list is filled on initPopup, and its close-up reports the choice to the model
 * before finishLater commits and closes the editor. Typed text is committed in setModelData, while
 * checks are written at close-up alone. Signals are blocked while a list is filled, so loading a
 * cell is not taken for typing.
 */
#include "bidloader/entryform/UniEditorsCombo.h"

#include "bidloader/entryform/EntryCellRules.h"
#include "bidloader/entryform/LotRowsModel.h"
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
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the view.
    view()->viewport()->installEventFilter(this);
}

void CheckComboBox::addCheckItem(const QString& text, const QVariant& data)
{
    auto* item = new QStandardItem(text);
    item->setData(data, Qt::UserRole);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // An item without a check state is drawn without a check box, so even an unchecked one needs
    // it set.
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    static_cast<QStandardItemModel*>(model())->appendRow(item);
}

void CheckComboBox::setChecked(int item, bool checked)
{
    model()->setData(model()->index(item, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    // The closed field is painted from the checks, not from the current item, so it has to be
    // repainted here.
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
        // A part that matches no item gives -1 and is skipped: with "A;B" and a list of A and C,
        // only A is checked.
        const int item = findText(part);
        if (item >= 0)
            setChecked(item, true);
    }
}

bool CheckComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // The release is swallowed for a read-only list and for a click beside the items too; passed
    // on, it would let the combo pick an item and close.
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex item = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (item.isValid() && !isReadOnly()) {
            const bool checking = !isChecked(item.row());
            setChecked(item.row(), checking);
            // The limit counts the separators, so the item is checked first, the joined text
            // measured, and the check taken back if it is too long. With a limit of 10, "North"
            // fits, but adding "South" makes 11 characters and is undone. Unchecking is not
            // limited.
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
    // The style would otherwise draw the current item's text, which says nothing about the checks.
    option.currentText = checkedText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

UniComboDelegate::UniComboDelegate(const EntryCellRules& rules, DictionarySource& lists, QObject* parent)
    : UniDelegateBase(rules, parent)
    , m_lists(lists)
{
}

QWidget* UniComboDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const UniColumnSpec* described = m_rules.columnSpec(index.column());
    // Rows may move or vanish while the editor is open. A persistent index follows its cell and
    // turns invalid when the row is removed, which the handlers below test.
    const QPersistentModelIndex cell(index);
    if (described && described->kind == EditorKind::CheckCombo) {
        auto* combo = new CheckComboBox(parent);
        combo->setObjectName(QStringLiteral("CheckComboBox_Rep"));
        combo->setMaxTextLength(described->maxLength);
        connect(combo, &DropDownCombo::initPopup, this, [this, combo, cell] {
            if (cell.isValid())
                fillChecks(cell, *combo);
        });
        connect(combo, &DropDownCombo::closeUp, this, [this, combo, cell] {
            if (cell.isValid())
                postChecks(cell, *combo);
            finishLater(combo);
        });
        // Waits for the event loop so that the view can first place and load the editor. With the
        // combo as context, the call is dropped if the editor is gone by then.
        QTimer::singleShot(0, combo, &QComboBox::showPopup);
        return combo;
    }
    auto* combo = new DropDownCombo(parent);
    combo->setObjectName(QStringLiteral("ComboBox"));
    const bool typed = m_rules.acceptsTypedText(index.column());
    combo->setEditable(typed);
    combo->setReadOnly(!typed);
    // lineEdit() is null in a combo that is not editable, so setEditable has to come first and the
    // test on typed guards the call.
    if (typed && described && described->maxLength > 0)
        combo->lineEdit()->setMaxLength(described->maxLength);
    connect(combo, &DropDownCombo::initPopup, this, [this, combo, cell] {
        if (cell.isValid())
            fillList(cell, *combo);
    });
    connect(combo, &QComboBox::currentTextChanged, this,
        [cell](const QString& text) { report(cell, text, LotRowsModel::TypedTextRole); });
    // The choice is reported first; the commit that follows through setModelData then compares the
    // text with what the cell shows by that time.
    connect(combo, &DropDownCombo::closeUp, this, [this, combo, cell] {
        if (cell.isValid())
            postChoice(cell, *combo);
        finishLater(combo);
    });
    QTimer::singleShot(0, combo, &QComboBox::showPopup);
    return combo;
}

void UniComboDelegate::fillList(const QModelIndex& cell, DropDownCombo& combo) const
{
    // Clearing and refilling change the current text, which would otherwise be reported to the
    // model as typed text.
    const QSignalBlocker blocker(&combo);
    const DictionarySource::Access access = m_lists.openList(cell);
    if (!access.open) {
        combo.setReadOnly(true);
        combo.clear();
        return;
    }
    combo.setReadOnly(access.readOnly);
    // An unset value leaves the combo as createEditor made it.
    if (access.editable)
        combo.setEditable(*access.editable);
    const DictionarySource::Entries entries = m_lists.listFor(cell.column(), cell.siblingAtColumn(0));
    const QString shown = cell.data(Qt::DisplayRole).toString();
    combo.clear();
    // Each item keeps its code, so a filtered list still writes the code of the chosen name.
    for (const auto& [name, code] : entries)
        combo.addItem(name, code);
    // A shown name that is not in the list gives -1, so no item is current. An editable combo
    // still gets the name as its text; the other kind stays blank.
    combo.setCurrentIndex(combo.findText(shown));
    if (combo.isEditable())
        combo.setEditText(shown);
}

void UniComboDelegate::postChoice(const QModelIndex& cell, const DropDownCombo& combo)
{
    const int item = combo.currentIndex();
    // In an editable combo the current index can still point at an item after the user has typed
    // something else. With "Paper" current and "Pap" typed, the texts differ, so Paper's code is
    // not reported.
    const bool chosen = item >= 0 && combo.itemText(item) == combo.currentText();
    const QVariant code = chosen ? combo.itemData(item) : QVariant();
    if (code.isValid() && !combo.currentText().isEmpty())
        report(cell, QVariantList { combo.currentText(), code }, LotRowsModel::ChoiceRole);
    // Sent whether or not an entry was chosen, and after the choice, so the model has the name and
    // code before it hears that the list closed.
    report(cell, combo.currentText(), LotRowsModel::ListClosedRole);
}

void UniComboDelegate::fillChecks(const QModelIndex& cell, CheckComboBox& combo) const
{
    const QSignalBlocker blocker(&combo);
    combo.clear();
    if (!m_lists.openList(cell).open) {
        combo.setReadOnly(true);
    } else {
        combo.setReadOnly(false);
        for (const auto& [name, code] : m_lists.listFor(cell.column(), cell.siblingAtColumn(0)))
            combo.addCheckItem(name, code);
    }
    combo.restoreChecks(cell.data(Qt::DisplayRole).toString());
}

void UniComboDelegate::postChecks(const QModelIndex& cell, const CheckComboBox& combo)
{
    // The list is empty when it was not allowed to open or has no entries. Going on would report
    // an empty name and code over what the cell holds.
    if (combo.count() == 0)
        return;
    QStringList codes;
    for (int item : combo.checkedItems())
        codes.append(combo.itemData(item, Qt::UserRole).toString());
    // Names and codes both follow list order, so they match by position: North with code 3 and
    // South with code 7 give "North;South" and "3,7". With no checks both values are invalid
    // QVariants.
    const QString names = combo.checkedText();
    const QString joined = codes.join(QLatin1Char(','));
    report(cell,
        QVariantList { names.isEmpty() ? QVariant() : QVariant(names),
            joined.isEmpty() ? QVariant() : QVariant(joined) },
        LotRowsModel::ChoiceRole);
}

void UniComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<DropDownCombo*>(editor);
    // The view calls this again when the cell's data changes during editing; a list already loaded
    // must keep its items and codes.
    if (qobject_cast<CheckComboBox*>(editor) || combo->count() > 0)
        return;
    // Until the list is loaded the editor shows the cell as it is; the item has no code to write.
    const QSignalBlocker blocker(combo);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty())
        combo->addItem(text);
    if (combo->isEditable())
        combo->setEditText(text);
}

void UniComboDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (qobject_cast<CheckComboBox*>(editor))
        return; // the close-up wrote names and codes
    auto* combo = static_cast<DropDownCombo*>(editor);
    // A list that can't be typed into and has no current item has blank text, but that is no
    // choice: the cell keeps its value and only the end of editing is reported. Blank text in an
    // editable combo does clear the cell to Null.
    const QString text = combo->currentText();
    // A chosen name was written with its code at close-up; typed text is kept as typed.
    if (text != index.data(Qt::DisplayRole).toString() && (combo->isEditable() || combo->currentIndex() >= 0))
        post(model, index, text.isEmpty() ? UniCell::null() : UniCell::of(text));
    else
        model->setData(index, QVariant(), LotRowsModel::EditEndedRole);
}

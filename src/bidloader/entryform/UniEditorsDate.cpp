/*
 * Edits a date cell with a date field and two buttons, one that empties it and one that sets the
 * current day. The delegate loads the cell with setDate, which also resets the change mark, and
 * setModelData writes only if the user has changed something since. An emptied date is kept as a
 * flag beside the field and reaches the model as Null.
 */
#include "bidloader/entryform/UniEditorsDate.h"

#include "bidloader/entryform/EntryCellRules.h"
#include "bidloader/entryform/UniCell.h"
#include "platform/FormatSettings.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>

DateCellEditor::DateCellEditor(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QDateEdit(this))
    , m_clear(new QPushButton(QStringLiteral("Сброс"), this))
    , m_today(new QPushButton(QStringLiteral("Сегодня"), this))
{
    // The editor lies over its cell, whose painting would otherwise show through.
    setAutoFillBackground(true);
    setFocusProxy(m_edit);
    m_edit->setObjectName(QStringLiteral("DateEdit"));
    m_edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_edit->setCalendarPopup(true);
    m_clear->setObjectName(QStringLiteral("ClearButton"));
    m_today->setObjectName(QStringLiteral("TodayButton"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_clear);
    layout->addWidget(m_today);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_cleared = true;
        m_changed = true;
        m_edit->clear();
    });
    connect(m_today, &QPushButton::clicked, this, [this] {
        showDate(QDate::currentDate());
        // Set by hand because dateChanged stays silent when the field already holds today, as it
        // does after an empty cell was loaded.
        m_changed = true;
    });
    connect(m_edit, &QDateEdit::dateChanged, this, [this] {
        m_cleared = false;
        m_changed = true;
    });
}

QDate DateCellEditor::date() const
{
    // A QDateEdit has no empty date of its own, so the flag decides.
    return m_cleared ? QDate() : m_edit->date();
}

void DateCellEditor::setDate(const QDate& date)
{
    showDate(date);
    // Must follow showDate, whose dateChanged signal marks the editor as changed.
    m_changed = false;
}

void DateCellEditor::showDate(const QDate& date)
{
    m_edit->setDate(date.isValid() ? date : QDate::currentDate());
    // Must follow the field's setDate, because the dateChanged handler resets the flag. An empty
    // cell thus displays today but still returns an invalid date.
    m_cleared = !date.isValid();
}

void DateCellEditor::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    m_clear->setEnabled(!readOnly);
    m_today->setEnabled(!readOnly);
}

QWidget* UniDateDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new DateCellEditor(parent);
    editor->setObjectName(QStringLiteral("DateCellEditor"));
    const UniColumnSpec* described = m_rules.columnSpec(index.column());
    editor->setReadOnly(described && described->readOnly);
    return editor;
}

void UniDateDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A stored lot's dates come as text; the editor shows every form of a date the cell may hold.
    static_cast<DateCellEditor*>(editor)->setDate(
        platform::FormatSettings::global().valueToDate(index.data(Qt::EditRole)));
}

void UniDateDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const UniColumnSpec* described = m_rules.columnSpec(index.column());
    if (described && described->readOnly)
        return;
    // Only what the user changed is written: a cell merely looked at keeps its value and its form.
    const auto* edit = static_cast<DateCellEditor*>(editor);
    if (!edit->isChanged())
        return;
    const QDate date = edit->date();
    const UniCell value = date.isValid() ? UniCell::of(date) : UniCell::null();
    // The comparison covers the state too: emptying a never-set cell posts Null, while emptying a
    // Null one posts nothing.
    if (value == cellOf(index))
        return;
    post(model, index, value);
}

/*
 * Edits one row's delivery method, term and start and end dates, then writes them back together
 * with a phrase that words them. Opening reads the row in a fixed order: the methods are loaded
 * and one is selected, then the terms of that method, then the dates, and last the rule that
 * enables or erases dates. The user's choices run through similar rules step by step, because the
 * term list depends on the selected method and the dates depend on both. Saving words the period
 * first and writes to the row only if a phrase came out.
 */
#include "bidloader/entryform/frames/delivery_period.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/frames/DeliveryPeriodText.h"
#include "bidloader/entryform/frames/FrameControls.h"
#include "bidloader/entryform/frames/FrameLists.h"
#include "bidloader/entryform/frames/LotFrameRows.h"
#include "bidloader/entryform/frames/OptionalDateEdit.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/session/SessionState.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using framelists::fillList;
using framelists::idOf;

namespace {

// The method that starts at a delivery date asks for the start date; the term that runs to an end
// date asks for both.
constexpr int kMethodFromDeliveryDate = 3;
constexpr int kTermToEndDate = 20;

// The word is decoded as UTF-8 because the callers pass Cyrillic literals. The match ignores case
// but not word endings: "поставки" is found in "С даты Поставки", not in "поставка".
bool mentions(const QString& text, const char* word)
{
    return text.contains(QString::fromUtf8(word), Qt::CaseInsensitive);
}

// Bases the size hint on 20 characters instead of the longest item, so long names do not widen the
// frame. It is a template so that a DropDownCombo keeps its type in the initializer list.
template<typename Box> Box* listBox(Box* box)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(20);
    return box;
}

// A date of the row: a date value, or a "dd.MM.yyyy" text as a lot loaded from the exchange has it.
QDate dateOf(const QVariant& value)
{
    return platform::FormatSettings::global().valueToDate(value);
}

// The id of the selected item as text, for example 20 becomes "20". Both an empty text and a
// missing id give a null value, so the row gets no code without a choice.
QVariant codeOf(const QComboBox& box)
{
    const std::optional<int> id = idOf(box);
    return box.currentText().isEmpty() || !id ? QVariant() : QVariant(QString::number(*id));
}

QVariant textOf(const QComboBox& box)
{
    return box.currentText().isEmpty() ? QVariant() : QVariant(box.currentText());
}

QVariant dateValue(const OptionalDateEdit& edit)
{
    return edit.isEmpty() ? QVariant() : QVariant(edit.date());
}

} // namespace

TdeliveryPeriod::TdeliveryPeriod(
    Tdata_Mod& data, const SessionState& session, LotFrameRows& rows, QWidget* parent)
    : LotFrame(parent)
    , data_mod(data)
    , session_state(session)
    , lot_rows(rows)
    , begin_period_Combo(listBox(named(new QComboBox(this), "begin_period_Combo")))
    , delivery_period_Combo(listBox(named(new DropDownCombo(this), "delivery_period_Combo")))
    , start_date_Label(named(new QLabel(QStringLiteral("Начала"), this), "start_date_Label"))
    , start_date_Edit(named(new OptionalDateEdit(this), "start_date_Edit"))
    , end_date_Label(named(new QLabel(QStringLiteral("Окончания"), this), "end_date_Label"))
    , end_date_Edit(named(new OptionalDateEdit(this), "end_date_Edit"))
    , Button1(named(new QPushButton(QStringLiteral("Сохранить"), this), "Button1"))
    , Button2(named(new QPushButton(QStringLiteral("Отменить"), this), "Button2"))
{
    setFrameShape(QFrame::Box);
    setMinimumSize(522, 160);

    auto* lists = new QFormLayout;
    lists->setRowWrapPolicy(QFormLayout::WrapAllRows);
    lists->addRow(QStringLiteral("Начало  поставки"), begin_period_Combo);
    lists->addRow(QStringLiteral("Срок поставки"), delivery_period_Combo);
    auto* dates = new QGroupBox(QStringLiteral("Даты поставки"), this);
    auto* datesForm = new QFormLayout(dates);
    datesForm->addRow(start_date_Label, start_date_Edit);
    datesForm->addRow(end_date_Label, end_date_Edit);
    auto* top = new QHBoxLayout;
    top->addLayout(lists, 1);
    top->addWidget(dates);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Both dates start empty and disabled; a method or a term has to switch them on.
    setDateEdits(false, false);

    // activated is emitted for the user's choices only, so the setCurrentIndex() calls made while
    // a row is loaded do not run these handlers and cannot erase the dates being loaded.
    connect(begin_period_Combo, &QComboBox::activated, this, [this] { runStep([this] { methodChosen(); }); });
    connect(delivery_period_Combo, &DropDownCombo::initPopup, this,
        [this] { runStep([this] { termListOpened(); }); });
    connect(
        delivery_period_Combo, &QComboBox::activated, this, [this] { runStep([this] { termChosen(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { runStep([this] { save(); }); });
    connect(Button2, &QPushButton::clicked, this, &TdeliveryPeriod::finishCancelled);
}

std::optional<QString> TdeliveryPeriod::cellText() const
{
    return phrase;
}

void TdeliveryPeriod::loadForEdit(int, const LotEditContext& context)
{
    // Dropped before loading, so that cellText() cannot return the phrase of the row edited
    // before.
    phrase.clear();
    loadFromMainGrid(context.cell);
}

void TdeliveryPeriod::clearControls()
{
    begin_period_Combo->clear();
    delivery_period_Combo->clear();
    start_date_Edit->setDateText({});
    end_date_Edit->setDateText({});
}

void TdeliveryPeriod::loadDelivMethods()
{
    // The data module's set is refreshed first, since the list is filled from it. The terms follow
    // because they belong to whichever method is selected after the fill.
    data_mod.GetDelivMethodData();
    fillList(*begin_period_Combo, *data_mod.GetDelivMethod_CDS, u"id_deliv_method", u"name_deliv_method");
    loadTerms();
}

// The terms of the method shown; the term shown stays when the method offers it.
void TdeliveryPeriod::loadTerms()
{
    // The text is read before clear() empties the box. Without a method the list stays empty; if
    // the new list lacks the old text, findText() gives -1 and no term is selected.
    const QString term = delivery_period_Combo->currentText();
    const std::optional<int> method = idOf(*begin_period_Combo);
    delivery_period_Combo->clear();
    if (!method)
        return;
    data_mod.GetTermData(*method);
    fillList(*delivery_period_Combo, *data_mod.term_CDS, u"id_term", u"term");
    delivery_period_Combo->setCurrentIndex(delivery_period_Combo->findText(term));
}

void TdeliveryPeriod::loadFromMainGrid(const QModelIndex& row)
{
    clearControls();
    loadDelivMethods();
    begin_period_Combo->setCurrentIndex(
        begin_period_Combo->findText(lot_rows.rowValue(row, u"delivery_method").toString()));
    // The terms loaded by loadDelivMethods() predate the selection of the row's method, so they
    // are dropped and loaded again for that method before the row's term is looked up.
    delivery_period_Combo->clear();
    loadTerms();
    delivery_period_Combo->setCurrentIndex(
        delivery_period_Combo->findText(lot_rows.rowValue(row, u"stat_term").toString()));
    start_date_Edit->setDate(dateOf(lot_rows.rowValue(row, u"DELIVERY_DATE_BEGIN")));
    end_date_Edit->setDate(dateOf(lot_rows.rowValue(row, u"DELIVERY_DATE_END")));
    // Comes last because it reads the selected method and term and may erase a date just set: with
    // a "поставки" method and a term other than 20, the end date is emptied.
    applyDateState();
}

void TdeliveryPeriod::applyDateState()
{
    // The method is recognised by its words here, but by its id 3 in methodChosen() and
    // termChosen(), so a change to the method list can affect either rule.
    const QString method = begin_period_Combo->currentText();
    for (QWidget* control : { static_cast<QWidget*>(start_date_Label), static_cast<QWidget*>(start_date_Edit),
             static_cast<QWidget*>(end_date_Label), static_cast<QWidget*>(end_date_Edit) })
        control->setEnabled(false);
    // The end date belongs to term 20, as choosing the term decides it, whatever the term's words.
    if (mentions(method, "поставки"))
        setDateEdits(true, idOf(*delivery_period_Combo) == kTermToEndDate);
    else if (!method.isEmpty())
        begin_period_Combo->setEnabled(true);
    // A method with a hyphen in its name takes the first term of its list, or none if the list is
    // empty, and leaves only the end date editable. This runs after the rule above and overrides
    // it.
    if (method.contains(QLatin1Char('-'))) {
        delivery_period_Combo->setEnabled(true);
        loadTerms();
        delivery_period_Combo->setCurrentIndex(delivery_period_Combo->count() > 0 ? 0 : -1);
        setDateEdits(false, true);
    }
}

// A date that is switched off loses its value.
void TdeliveryPeriod::setDateEdits(bool start, bool end)
{
    // Erasing matters for saving, which reads the edits whether enabled or not: after
    // setDateEdits(true, false) the start date is kept and the end date is saved as null.
    if (!start)
        start_date_Edit->setDateText({});
    if (!end)
        end_date_Edit->setDateText({});
    start_date_Label->setEnabled(start);
    start_date_Edit->setEnabled(start);
    end_date_Label->setEnabled(end);
    end_date_Edit->setEnabled(end);
}

void TdeliveryPeriod::methodChosen()
{
    // The old term belongs to the former method. With nothing selected, loadTerms() also has no
    // text to carry over into the new list.
    delivery_period_Combo->setCurrentIndex(-1);
    const bool fromDeliveryDate = idOf(*begin_period_Combo) == kMethodFromDeliveryDate;
    setDateEdits(fromDeliveryDate, false);
    // Only a hyphenated method loads its terms at once, because its first term is preselected. For
    // the others the list is loaded when the user opens it.
    if (begin_period_Combo->currentText().contains(QLatin1Char('-'))) {
        setDateEdits(false, true);
        loadTerms();
        delivery_period_Combo->setCurrentIndex(delivery_period_Combo->count() > 0 ? 0 : -1);
    }
}

void TdeliveryPeriod::termListOpened()
{
    // Reloading on opening keeps the list in step with the current method, and loadTerms() keeps
    // the selected term if it is still offered.
    loadTerms();
}

void TdeliveryPeriod::termChosen()
{
    if (delivery_period_Combo->currentText().isEmpty())
        return;
    // The first call always empties the end date; term 20 then enables both edits. With method 3
    // and term 20 a start date already entered survives, with another method it is erased as well.
    setDateEdits(idOf(*begin_period_Combo) == kMethodFromDeliveryDate, false);
    if (idOf(*delivery_period_Combo) == kTermToEndDate)
        setDateEdits(true, true);
}

QString TdeliveryPeriod::textPrepare()
{
    deliveryperiod::PeriodShown shown;
    shown.term = delivery_period_Combo->currentText();
    shown.method = begin_period_Combo->currentText();
    // An empty edit is passed as a null QDate, so the wording can tell a missing date from an
    // entered one.
    shown.start = start_date_Edit->isEmpty() ? QDate() : start_date_Edit->date();
    shown.end = end_date_Edit->isEmpty() ? QDate() : end_date_Edit->date();
    const deliveryperiod::Phrase worded = deliveryperiod::periodText(shown, session_state.sessionStartDate());
    if (!worded.failure.isEmpty())
        platform::MessageBox::show(this, worded.failure);
    return worded.text;
}

// The dates go into the row as date values: the program's date format is not touched.
void TdeliveryPeriod::saveToMainGrid(const QModelIndex& row)
{
    // Every column is written on each save, with null for what is empty, so that text, code and
    // dates describe the same choice and nothing is left from an earlier one.
    lot_rows.writeRowValue(row, u"stat_term", textOf(*delivery_period_Combo));
    lot_rows.writeRowValue(row, u"stat_code_49", codeOf(*delivery_period_Combo));
    lot_rows.writeRowValue(row, u"delivery_method", textOf(*begin_period_Combo));
    lot_rows.writeRowValue(row, u"stat_code_50", codeOf(*begin_period_Combo));
    lot_rows.writeRowValue(row, u"DELIVERY_DATE_BEGIN", dateValue(*start_date_Edit));
    lot_rows.writeRowValue(row, u"DELIVERY_DATE_END", dateValue(*end_date_Edit));
}

void TdeliveryPeriod::save()
{
    if (!isEditing())
        return;
    // A date still being typed counts as typed.
    start_date_Edit->interpretText();
    // Must precede textPrepare(), which reads the dates from the edits.
    end_date_Edit->interpretText();
    const QString worded = textPrepare();
    if (worded.isEmpty())
        return;
    saveToMainGrid(editContext().cell);
    // Set before finishSaved(), so that cellText() already returns the new phrase when the edit is
    // finished.
    phrase = worded;
    finishSaved();
}

/*
 * Keeps a stack of bid-entry forms and finds them by goods-group code through m_codes, a list
 * parallel to the stack. ShowGoodsGroupForm is the usual way in: it brings back the form already
 * made for a code or has m_makeForm build one, and current_form records the code on show.
 * followSession then adjusts the columns that depend on the session state.
 */
#include "bidloader/mainwindow/GoodsGroupForms.h"

#include "bidloader/entryform/EntryDictionaries.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/session/SessionState.h"

GoodsGroupForms::GoodsGroupForms(const SessionState& session, QWidget* parent)
    : QStackedWidget(parent)
    , m_session(session)
{
}

TUniForm* GoodsGroupForms::formOf(int code) const
{
    const int index = FindFormIndex(code);
    // A position in m_codes serves as the stack index, and the cast takes the widget there to be a
    // TUniForm, so forms must enter through addForm and leave through freeForms.
    return index < 0 ? nullptr : static_cast<TUniForm*>(widget(index));
}

int GoodsGroupForms::FindFormIndex(int code) const
{
    return int(m_codes.indexOf(code));
}

TUniForm* GoodsGroupForms::lastMade() const
{
    return m_codes.isEmpty() ? nullptr : static_cast<TUniForm*>(widget(count() - 1));
}

QList<TUniForm*> GoodsGroupForms::allForms() const
{
    QList<TUniForm*> all;
    for (int i = 0; i < count(); ++i)
        all.append(static_cast<TUniForm*>(widget(i)));
    return all;
}

void GoodsGroupForms::addForm(int code, TUniForm* form)
{
    addWidget(form);
    m_codes.append(code);
    setCurrentWidget(form);
}

void GoodsGroupForms::showForm(int code)
{
    if (TUniForm* shown = formOf(code))
        setCurrentWidget(shown);
}

TUniForm* GoodsGroupForms::getUniFormObj() const
{
    return formOf(current_form);
}

void GoodsGroupForms::ShowGoodsGroupForm(int code)
{
    if (!formOf(code)) {
        // Made before the form on show goes: a form the exchange refuses leaves that one shown.
        CreateGoodsGroupForm(code);
        return;
    }
    if (code == current_form)
        return;
    showForm(code);
    current_form = code;
}

void GoodsGroupForms::CreateGoodsGroupForm(int code)
{
    // The maker must have been set, since calling an empty std::function throws. current_form
    // changes only after the new form is in the stack, so a throw from the maker leaves the old
    // code in place.
    addForm(code, m_makeForm(code));
    current_form = code;
}

void GoodsGroupForms::freeForms()
{
    // The list is copied first because each removal shifts the stack's indexes. removeWidget only
    // takes a form out of the stack, so it still has to be deleted.
    const QList<TUniForm*> all = allForms();
    m_codes.clear();
    for (TUniForm* each : all) {
        removeWidget(each);
        delete each;
    }
}

void GoodsGroupForms::followSession()
{
    setFieldAnalogForUniForm();
    setFieldPlaceDestination();
    UpdateFirmsBuyerColumn();
}

void GoodsGroupForms::setFieldAnalogForUniForm()
{
    for (TUniForm* form : allForms()) {
        if (!form->hasVisibleColumn())
            continue;
        // Outside session type 4 the column is hidden. In type 4 it is shown only if the form's
        // analog dictionary holds a value; otherwise its visibility stays as it was.
        if (!m_session.isSessionType4())
            form->setColumnShown(QStringLiteral("IS_TRADE_ANALOGUES"), false);
        else if (form->dictionaries().analog().isValid() && !form->dictionaries().analog().isNull())
            form->setColumnShown(QStringLiteral("IS_TRADE_ANALOGUES"), true);
    }
}

void GoodsGroupForms::setFieldPlaceDestination()
{
    const TUniForm* last = lastMade();
    if (!last || !last->hasVisibleColumn())
        return;
    auto* shown = static_cast<TUniForm*>(currentWidget());
    if (!shown)
        return;
    shown->setColumnShown(QStringLiteral("PLACE_DESTINATION"),
        m_session.id_type_market == 0 && m_session.goodsGroupName != QLatin1String("25"));
}

void GoodsGroupForms::UpdateFirmsBuyerColumn()
{
    for (TUniForm* form : allForms()) {
        if (form->hasVisibleColumn())
            form->SetFirmsBuyerColumn();
    }
}

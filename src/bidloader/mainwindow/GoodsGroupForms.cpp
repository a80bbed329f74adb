#include "bidloader/mainwindow/GoodsGroupForms.h"

#include "bidloader/entryform/UUniForm.h"

GoodsGroupForms::GoodsGroupForms(QWidget* parent)
    : QStackedWidget(parent)
{
}

TUniForm* GoodsGroupForms::form(int code) const
{
    const int index = FindFormIndex(code);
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

QList<TUniForm*> GoodsGroupForms::forms() const
{
    QList<TUniForm*> all;
    for (int i = 0; i < count(); ++i)
        all.append(static_cast<TUniForm*>(widget(i)));
    return all;
}

void GoodsGroupForms::add(int code, TUniForm* form)
{
    addWidget(form);
    m_codes.append(code);
    setCurrentWidget(form);
}

void GoodsGroupForms::showForm(int code)
{
    if (TUniForm* shown = form(code))
        setCurrentWidget(shown);
}

void GoodsGroupForms::clear()
{
    const QList<TUniForm*> all = forms();
    m_codes.clear();
    for (TUniForm* each : all) {
        removeWidget(each);
        delete each;
    }
}

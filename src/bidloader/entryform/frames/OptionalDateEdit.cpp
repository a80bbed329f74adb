#include "bidloader/entryform/frames/OptionalDateEdit.h"

#include <QCalendarWidget>
#include <QEvent>

namespace {

const QString kFormat = QStringLiteral("dd.MM.yyyy");

// The value that stands for no date: the lowest the editor takes, shown as a blank.
const QDate kNoDate(1900, 1, 1);

} // namespace

OptionalDateEdit::OptionalDateEdit(QWidget* parent)
    : QDateEdit(parent)
{
    setDisplayFormat(kFormat);
    setCalendarPopup(true);
    setMinimumDate(kNoDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(kNoDate);
    calendarWidget()->installEventFilter(this);
}

QString OptionalDateEdit::dateText() const
{
    return isEmpty() ? QString() : date().toString(kFormat);
}

void OptionalDateEdit::setDateText(const QString& text)
{
    const QDate typed = QDate::fromString(text, kFormat);
    setDate(typed.isValid() && typed > kNoDate ? typed : kNoDate);
}

bool OptionalDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == calendarWidget() && event->type() == QEvent::Show && isEmpty()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

#include "bidloader/entryform/frames/OptionalDateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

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
    QAction* clear = lineEdit()->addAction(
        style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearDate"));
    clear->setText(QStringLiteral("Сброс"));
    clear->setToolTip(QStringLiteral("Сброс"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, this, [this] { setDate(kNoDate); });
    connect(this, &QDateEdit::dateChanged, clear, [this, clear] { clear->setVisible(!isEmpty()); });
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

void OptionalDateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool digit = event->text().size() == 1 && event->text().at(0).isDigit();
    if (isEmpty() && digit) {
        // The blank shown for no date has no sections to type into: give it today's, day first.
        setDate(QDate::currentDate());
        setSelectedSection(DaySection);
    } else if (!isEmpty() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        && lineEdit()->selectedText() == lineEdit()->text()) {
        setDate(kNoDate);
        event->accept();
        return;
    } else if (event->text() == QLatin1String(".") && lineEdit()->hasSelectedText()
        && lineEdit()->selectedText() == sectionText(currentSection())) {
        // A section typed full moves on to the next by itself: the dot typed after it is no second move.
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

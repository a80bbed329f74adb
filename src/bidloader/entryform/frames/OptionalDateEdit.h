#pragma once

#include <QDateEdit>

// A date editor ("dd.MM.yyyy") that may hold no date, with a calendar to choose from. Empty, it
// shows nothing and its calendar opens at the current month; a digit typed into it starts a date
// from today's, typed over section by section ("10.01.2027" and "10012027" alike); its clear button
// ("Сброс"), shown while it holds a date, empties it, and so do Delete or Backspace over the whole
// text.
class OptionalDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);

    // The date as shown; empty when there is none.
    QString dateText() const;
    // A text that is not a "dd.MM.yyyy" date leaves the editor empty.
    void setDateText(const QString& text);
    bool isEmpty() const { return date() == minimumDate(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

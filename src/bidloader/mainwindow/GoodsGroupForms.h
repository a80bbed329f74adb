#pragma once

#include <QList>
#include <QStackedWidget>

class TUniForm;

// The bid-entry forms of the edit page, one per goods group chosen, kept in the order they were made
// and found by their goods-group code. One of them is on show.
class GoodsGroupForms : public QStackedWidget {
    Q_OBJECT
public:
    explicit GoodsGroupForms(QWidget* parent);

    // The form of that goods group; nullptr when none was made.
    TUniForm* form(int code) const;
    // Position of the form of that goods group in the order the forms were made; -1 when none.
    int FindFormIndex(int code) const;
    // The form made last; nullptr before the first one.
    TUniForm* lastMade() const;
    QList<TUniForm*> forms() const;

    // Takes the form of that goods group and shows it.
    void add(int code, TUniForm* form);
    // Shows the form of that goods group, made before.
    void showForm(int code);
    // Frees every form.
    void clear();

private:
    QList<int> m_codes; // the goods group of each form, in the order of the stack
};

#pragma once

#include <QList>
#include <QStackedWidget>

#include <functional>

class TUniForm;
struct SessionState;

// The bid-entry forms of the edit page, one per goods group chosen, kept in the order they were made
// and found by their goods-group code. One of them is on show.
class GoodsGroupForms : public QStackedWidget {
    Q_OBJECT
public:
    GoodsGroupForms(const SessionState& session, QWidget* parent);

    // The form of that goods group; nullptr when none was made.
    TUniForm* formOf(int code) const;
    // Position of the form of that goods group in the order the forms were made; -1 when none.
    int FindFormIndex(int code) const;
    // The form made last; nullptr before the first one.
    TUniForm* lastMade() const;
    QList<TUniForm*> allForms() const;

    // Takes the form of that goods group and shows it.
    void addForm(int code, TUniForm* form);
    // Shows the form of that goods group, made before.
    void showForm(int code);
    // Makes the form of a goods group chosen for the first time; none before it is given.
    void setFormMaker(std::function<TUniForm*(int code)> maker) { m_makeForm = std::move(maker); }
    // Goods-group code of the form on show; 0 before the first one.
    int goodsGroupOnShow() const { return current_form; }
    // The form on show, or none.
    TUniForm* getUniFormObj() const;
    // Shows the form of that goods group, made first when there is none.
    void ShowGoodsGroupForm(int code);
    void CreateGoodsGroupForm(int code);
    // Frees every form.
    void freeForms();

    // The columns that follow the session and the goods group: of every form, not only the one made
    // last, so that a form shown again later shows the columns of the session chosen meanwhile.
    void followSession();
    void setFieldAnalogForUniForm();
    // The place of destination of the form on show: shown on market 0 except for the goods group
    // named "25".
    void setFieldPlaceDestination();
    void UpdateFirmsBuyerColumn();

private:
    const SessionState& m_session;
    QList<int> m_codes; // the goods group of each form, in the order of the stack
    std::function<TUniForm*(int code)> m_makeForm;
    int current_form = 0;
};

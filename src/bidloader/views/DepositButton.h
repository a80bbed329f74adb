#pragma once

#include <QObject>

class QAbstractButton;
class QPushButton;
class QWidget;
class TdepositForm;
class Tdata_Mod;
struct SessionState;

// The deposit button of the current-bids view and its window of figures: whether the button is
// offered for the chosen session, whether it is down, and the window it shows. The main window says
// what happened (a new view, the exchange's answer, its page shown or left); the button and its
// window follow.
class DepositButton : public QObject {
    Q_OBJECT
public:
    // The button is made in `view`, disabled and not down, and so is its window once first needed.
    DepositButton(const SessionState& session, Tdata_Mod& data, QWidget* view);

    QAbstractButton* depositButton() const;

    // A new view: the button enabled but hidden, its window hidden, until the exchange is asked.
    void awaitCheck();
    // The main window's first check of the button for a new view begins: the button is down while
    // it runs. A click meanwhile only decides whether the button is offered.
    void startCheck();
    bool firstCheckRunning() const { return iDepositBtnVFirst == 1; }
    // The exchange's answer: the button shown when offered, released either way, its window hidden;
    // the first check is over.
    void offerButton(bool offered);
    // The view's page came on screen: a button left down shows itself and its window again. False
    // when it was not down (the exchange is to be asked again).
    bool reshowWhenDown();
    // The view's page was left: the window of a button left down is hidden; with hideButton the
    // button goes too.
    void pageLeft(bool hideButton);
    // Releases the button when it is down.
    void releaseButton();
    bool buttonDown() const;

    // The window of figures, made on first use.
    TdepositForm& depositWindow();

signals:
    // The figures' window closed or focused another row: the bids are painted again.
    void bidsToRepaint();

private:
    // The user clicked the button (its down state has already changed).
    void depositBtnClick();

    const SessionState& m_session;
    Tdata_Mod& m_data;
    QWidget* m_view = nullptr;
    QPushButton* depositBtn = nullptr;
    TdepositForm* depositForm = nullptr;
    int iDepositBtnVFirst = 0;
};

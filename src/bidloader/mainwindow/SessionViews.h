#pragma once

#include <QList>

#include <functional>

class QWidget;
class TUniArchView;
class TUniView;

// The views of the chosen session: current bids and archive, made anew for each session chosen and
// placed on their pages, with the deposit button of the current-bids view.
class SessionViews {
public:
    // What the window makes for each session: its two views and the deposit button's check.
    struct Makers {
        std::function<TUniView*()> currentBids;
        std::function<TUniArchView*()> archive;
        std::function<void()> checkDeposit;
    };

    SessionViews(QWidget& currentBidsPage, QWidget& archivePage, Makers makers);

    // None before the first session is chosen.
    TUniView* currentBids() const { return UniView; }
    TUniArchView* archive() const { return UniArchView; }
    QList<TUniView*> existingViews() const;

    // The views of the previous session go; the new session gets its own.
    void replaceViews();
    // Asks the exchange again whether it offers the deposit button, as for a new view.
    void recheckDepositButton();
    // Releases the deposit button when it is down.
    void resetDepositBtn();

private:
    QWidget& m_currentBidsPage;
    QWidget& m_archivePage;
    Makers m_makers;
    TUniView* UniView = nullptr;
    TUniArchView* UniArchView = nullptr;
};

#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class SessionChoice;
class TCargoInf;
class Tdata_Mod;
struct MainCommands;
struct SessionState;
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
        // The window's refresh command, which a deletion runs.
        std::function<void()> refresh;
    };

    // The boxes show in the window of the pages; the commands follow what the views show.
    SessionViews(SessionState& session, Tdata_Mod& data, const MainCommands& commands,
        const SessionChoice& sessionChoice, QWidget& currentBidsPage, QWidget& archivePage, Makers makers);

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

    // A bid was sent in the session of that number: the current-bids view lists it when shown next.
    void noteSentBid(const QString& sessionNumber) { sSaveForSession = sessionNumber; }
    bool bidSentSinceRefresh() const { return !sSaveForSession.isEmpty(); }
    // The refresh of the views with the page control on that page.
    void refresh(int page);
    // Deletes the focused lot of the current-bids view from the trading system.
    void deleteViewedLot();
    // The consignees of the focused lot of the current-bids or the archive view.
    void showViewedConsignees(bool archive);

private:
    void showViewedConsignees(const TUniView& view, const QString& sFromOff, bool ownBids);
    QWidget* window() const;

    SessionState& m_session;
    Tdata_Mod& m_data;
    const MainCommands& m_commands;
    const SessionChoice& m_sessionChoice;
    QWidget& m_currentBidsPage;
    QWidget& m_archivePage;
    Makers m_makers;
    TUniView* UniView = nullptr;
    TUniArchView* UniArchView = nullptr;
    QString sSaveForSession; // session number after a send, until the next refresh of the view
    // The consignees of a viewed lot, made on the first use of the consignees command.
    TCargoInf* CargoInf = nullptr;
};

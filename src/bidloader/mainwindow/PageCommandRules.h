#pragma once

#include <functional>

class GoodsGroupChoice;
class GoodsGroupForms;
class QWidget;
class SessionChoice;
class SessionViews;
struct MainCommands;
struct SessionState;

// Pages of the main window's page control, in order.
enum MainPage { PageCurrentBids = 0, PageArchive = 1, PageEdit = 2 };

// What the main window's commands offer on each page: the rules run as a page is shown, and the
// command states of the views and of the edit page.
class PageCommandRules {
public:
    // What the rules ask of the window: the views refreshed, the deposit button checked again, and
    // whether a bid was sent since the last refresh.
    struct Hooks {
        std::function<void()> refresh;
        std::function<void()> checkDeposit;
        std::function<bool()> bidSentSinceRefresh;
    };

    PageCommandRules(const MainCommands& commands, const SessionState& session,
        const SessionChoice& sessionChoice, const SessionViews& views, const GoodsGroupForms& forms,
        const GoodsGroupChoice& goodsGroups, Hooks hooks);

    // The batch-send and search windows, which some pages hide; none until attached.
    void attachCommandWindows(QWidget& batchSend, QWidget& search);

    // Runs while the page control still shows the page being left.
    void showingPage(int newPage);
    // Runs once the page is shown.
    void pageShown(int page);
    // Nothing to act on before a connection and a session: the window's commands wait for the
    // steps that offer them.
    void setStartCommandState();
    void setViewCommandState();
    void setEditCommandState();

private:
    void showingCurrentBids();
    void showingArchive();
    void showingEditPage();

    const MainCommands& m_commands;
    const SessionState& m_session;
    const SessionChoice& m_sessionChoice;
    const SessionViews& m_views;
    const GoodsGroupForms& m_forms;
    const GoodsGroupChoice& m_goodsGroups;
    Hooks m_hooks;
    QWidget* m_batchSend = nullptr;
    QWidget* m_search = nullptr;
};

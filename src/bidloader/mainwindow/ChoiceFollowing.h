#pragma once

#include <QObject>

#include <functional>

class ClientHeader;
class EditPageCommands;
class GoodsGroupChoice;
class GoodsGroupForms;
class PageCommandRules;
class QTabWidget;
class SessionChoice;
class SessionViews;
class TMultySessionsForm;
struct MainCommands;
struct SessionState;

// What the main window does as a session or a goods group is chosen: the views, the header's
// clients, the bid-entry form of the goods group and the commands follow the choice.
class ChoiceFollowing : public QObject {
public:
    // The parts of the main window that follow the choice; activePage is the page the window's
    // rules treat as active.
    struct Parts {
        const MainCommands& commands;
        const SessionState& session;
        SessionChoice& sessionChoice;
        GoodsGroupChoice& goodsGroups;
        GoodsGroupForms& forms;
        ClientHeader& clientHeader;
        SessionViews& views;
        PageCommandRules& pageRules;
        EditPageCommands& editCommands;
        QTabWidget& pages;
        std::function<int()> activePage;
    };

    ChoiceFollowing(Parts parts, QObject* parent);

    // The window set's batch-send window, reloaded and hidden as the choice changes; none until
    // attached.
    void attachBatchSend(TMultySessionsForm& batchSend) { m_batchSend = &batchSend; }

    // Shows the form of the goods group just chosen; when it cannot be made, the form on show stays
    // and the goods-group combo and panel name its group again.
    void showFormOfChosenGroup(int code);

private:
    // A session was chosen: the views, header and forms follow it.
    void takeChosenSession();
    void cbGoodsGroupPropertiesCloseUp();

    Parts m_parts;
    TMultySessionsForm* m_batchSend = nullptr;
};

#pragma once

#include <functional>

class QAction;
class QMainWindow;
class QObject;

// The main window's commands: the tool bar "ToolBar1" and the menus, each command a named action
// (a tool button and its action share the name). Several commands have a tool button and a menu
// item; the window's rules set the two together.
struct MainCommands {
    MainCommands() = default;
    // Makes the tool bar and the menus of the window.
    explicit MainCommands(QMainWindow& window);

    // Tool buttons.
    QAction* tool_connect_TB = nullptr;
    QAction* tool_add_TB = nullptr;
    QAction* tool_edit_TB = nullptr;
    QAction* tool_del_TB = nullptr;
    QAction* tool_seek_TB = nullptr;
    QAction* tbNotice = nullptr;
    QAction* client_show_TB = nullptr;
    QAction* tool_send_TB = nullptr;
    QAction* seek_in_session_TB = nullptr;
    QAction* packet_TB = nullptr;
    QAction* set_start_price_TB = nullptr;
    QAction* btnFirmsCargoTB = nullptr;
    // Menu items.
    QAction* Connect_DB = nullptr;
    QAction* exitMenuItem = nullptr;
    QAction* addMenuItem = nullptr;
    QAction* editMenuItem = nullptr;
    QAction* deleteMenuItem = nullptr;
    QAction* seekMenuItem = nullptr;
    QAction* tool_send = nullptr;
    QAction* client_show = nullptr;
    QAction* aboutMenuItem = nullptr;
    QAction* helpMenuItem = nullptr;
};

// Runs handler, guarded, each time the command is given. A check-style tool button is down while
// its handler runs and is released when it ends, also after an error.
void onCommand(QAction* command, QObject* context, const std::function<void()>& handler);

#pragma once

class MainWindowRequests;
class Tdata_Mod;
struct SessionState;

// What the window set hands each of its windows: the program's state to read, the requests it may
// make of the main window, and the data module through which it asks the exchange.
struct WindowContext {
    const SessionState& session;
    MainWindowRequests& mainWindow;
    Tdata_Mod& data;
};

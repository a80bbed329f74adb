#pragma once

#include <QString>
#include <QVariant>

class QWidget;

// What the bid views read of the program's state and ask of the main window. The one place that
// knows where that state lives.
struct ViewProgramState {
    QString sessionNumberText; // the main window's session-number label
    int idSession = 0;
    int sessionStage = 0; // 32: address deals
    int role = 0;
    QVariant sessionType; // "id_session_type" of the chosen session; Null before a choice
};

namespace viewhost {

// Whether a session type is 4 (analog lots, deposits, consignees); Null or text is not.
bool isSessionType4(const QVariant& type);

ViewProgramState programState();

// The main window, whose painting a view locks while it reloads; nullptr without one.
QWidget* mainWindow();

// The main window's consignees command shown or hidden.
void showConsigneesCommand(bool shown);

} // namespace viewhost

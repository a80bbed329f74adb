/*
 * Gives the bid views a snapshot of the main window's session and passes a command back to it;
 * without a window the state keeps its defaults and the command is dropped.
 */
#include "bidloader/ViewHost.h"

#include "bidloader/main_Form.h"

#include <QAction>
#include <QLabel>

namespace viewhost {

bool isSessionType4(const QVariant& type)
{
    // A throwaway session carries the value, so the rule for type 4 stays in SessionState alone.
    SessionState session;
    session.vTypeSession = type;
    return session.isSessionType4();
}

ViewProgramState programState()
{
    ViewProgramState state;
    if (!main_Form)
        return state;
    const SessionState& session = main_Form->session();
    state.sessionType = session.vTypeSession;
    state.sessionNumberText = main_Form->sessionNumberText();
    state.idSession = session.id_session;
    state.sessionStage = session.id_session_stage;
    state.role = session.iRole;
    return state;
}

QWidget* mainWindow()
{
    return main_Form;
}

void showConsigneesCommand(bool shown)
{
    if (main_Form)
        main_Form->showConsigneesCommand(shown);
}

} // namespace viewhost

#include "bidloader/ViewHost.h"

#include "bidloader/main_Form.h"
#include "bidloader/sumAndRound.h"

#include <QAction>
#include <QLabel>

namespace viewhost {

bool isSessionType4(const QVariant& type)
{
    bool isNumber = false;
    return type.isValid() && !type.isNull() && type.toInt(&isNumber) == 4 && isNumber;
}

ViewProgramState programState()
{
    ViewProgramState state;
    state.sessionType = vTypeSession;
    if (!main_Form)
        return state;
    state.sessionNumberText = main_Form->number_ses_Label->text();
    state.idSession = main_Form->id_session;
    state.sessionStage = main_Form->id_session_stage;
    state.role = main_Form->iRole;
    return state;
}

QWidget* mainWindow()
{
    return main_Form;
}

void showConsigneesCommand(bool shown)
{
    if (main_Form)
        main_Form->btnFirmsCargoTB->setVisible(shown);
}

} // namespace viewhost

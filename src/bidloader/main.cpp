// Harvella: the bid loader. Makes the process-wide settings and the long-lived windows, shows the
// main window and runs the message loop. Nothing connects by itself.
#include "bidloader/ProgramStart.h"
#include "bidloader/main_Form.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[])
{
    prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harvella"));
    loadProgramSettings();
    ProgramWindows windows;
    Tmain_Form& mainForm = windows.mainForm();
    // Where no window manager maximises windows, the screen's free area is the same size.
    mainForm.setGeometry(mainForm.screen()->availableGeometry());
    mainForm.showMaximized();
    return app.exec();
}

// Harvella's start-up as its main() runs it (src/bidloader/main.cpp), linking what the program
// links, until the main window's first paint.
#include "FirstPaint.h"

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
    bench::FirstPaint firstPaint;
    mainForm.installEventFilter(&firstPaint);
    mainForm.setGeometry(mainForm.screen()->availableGeometry());
    mainForm.showMaximized();
    return app.exec();
}

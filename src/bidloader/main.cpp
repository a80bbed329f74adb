#include "bidloader/MainWindowPlaceholder.h"
#include "platform/FormatSettings.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::FormatSettings::installDefaults();
    MainWindowPlaceholder window;
    window.showMaximized();
    return app.exec();
}

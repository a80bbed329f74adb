/*
 * Gives the empty frame its object name, title and smallest size.
 */
#include "bidloader/MainWindowPlaceholder.h"

MainWindowPlaceholder::MainWindowPlaceholder(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main_Form"));
    setWindowTitle(QStringLiteral("Harvella"));
    setMinimumSize(1024, 768);
}

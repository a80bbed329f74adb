#include "bidloader/mainwindow/SeekOverSess.h"

TseekOverSess_Form::TseekOverSess_Form(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("seekOverSess_Form"));
    setWindowTitle(QStringLiteral("Поиск по всем сессиям"));
    // Closing the main window ends the program even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
}

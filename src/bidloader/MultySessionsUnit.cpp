#include "bidloader/MultySessionsUnit.h"

TMultySessionsForm* MultySessionsForm = nullptr;

TMultySessionsForm::TMultySessionsForm(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("MultySessionsForm"));
    setWindowTitle(QStringLiteral("Пакетная подача заявок"));
    // Closing the main window ends the program even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
}

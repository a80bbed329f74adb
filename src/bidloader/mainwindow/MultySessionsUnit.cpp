#include "bidloader/mainwindow/MultySessionsUnit.h"

#include <QTextEdit>
#include <QVBoxLayout>

TMultySessionsForm::TMultySessionsForm(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("MultySessionsForm"));
    setWindowTitle(QStringLiteral("Пакетная подача заявок"));
    // Closing the main window ends the program even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    cxRichEdit1 = new QTextEdit(this);
    cxRichEdit1->setObjectName(QStringLiteral("cxRichEdit1"));
    cxRichEdit1->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxRichEdit1);
}

void TMultySessionsForm::ReloadSessions()
{
    // The window does not list the offered sessions yet: a reload is only counted.
    ++iLoadCount;
}

void TMultySessionsForm::HideAndClearLog()
{
    hide();
    cxRichEdit1->clear();
}

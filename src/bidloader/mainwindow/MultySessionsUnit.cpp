#include "bidloader/mainwindow/MultySessionsUnit.h"

#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TMultySessionsForm* MultySessionsForm = nullptr;

TMultySessionsForm::TMultySessionsForm(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("MultySessionsForm"));
    setWindowTitle(QStringLiteral("Пакетная подача заявок"));
    // Closing the main window ends the program even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    load_Btn = new QPushButton(QStringLiteral("Загрузить сессии"), this);
    load_Btn->setObjectName(QStringLiteral("load_Btn"));
    load_Btn->hide();
    cxRichEdit1 = new QTextEdit(this);
    cxRichEdit1->setObjectName(QStringLiteral("cxRichEdit1"));
    cxRichEdit1->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxRichEdit1);
    layout->addWidget(load_Btn);
}

void TMultySessionsForm::ReloadSessions()
{
    load_Btn->click();
}

void TMultySessionsForm::HideAndClearLog()
{
    hide();
    cxRichEdit1->clear();
}

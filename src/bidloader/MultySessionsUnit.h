#pragma once

#include <QWidget>

class QPushButton;
class QTextEdit;

// The batch-send window: sends the lots chosen for batch sending to several sessions. Made once at
// start-up, shown without modality and hidden, never destroyed, when closed.
class TMultySessionsForm : public QWidget {
    Q_OBJECT
public:
    explicit TMultySessionsForm(QWidget* parent = nullptr);

    QPushButton* load_Btn = nullptr; // "Загрузить сессии", hidden: the main window presses it
    QTextEdit* cxRichEdit1 = nullptr; // the log of the batch send
};

extern TMultySessionsForm* MultySessionsForm;

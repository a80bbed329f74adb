#pragma once

#include <QWidget>

// The batch-send window: sends the lots chosen for batch sending to several sessions. Made once at
// start-up, shown without modality and hidden, never destroyed, when closed.
class TMultySessionsForm : public QWidget {
    Q_OBJECT
public:
    explicit TMultySessionsForm(QWidget* parent = nullptr);
};

extern TMultySessionsForm* MultySessionsForm;

#pragma once

#include <QWidget>

class QTextEdit;

// The batch-send window: sends the lots chosen for batch sending to several sessions. Made once at
// start-up, shown without modality and hidden, never destroyed, when closed. Other windows reach it
// only through the calls below.
class TMultySessionsForm : public QWidget {
    Q_OBJECT
public:
    explicit TMultySessionsForm(QWidget* parent = nullptr);

    // Reloads the sessions offered for the batch send (another session was chosen).
    void ReloadSessions();
    // Hides the window and empties its log of the batch send (no goods group to send for).
    void HideAndClearLog();
    // How often the sessions were reloaded since the window was made.
    int loadCount() const { return iLoadCount; }

private:
    int iLoadCount = 0;
    QTextEdit* cxRichEdit1 = nullptr; // the log of the batch send
};

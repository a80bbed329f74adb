#pragma once

#include <QDialog>

class QLabel;

namespace components {

// The small borderless window a component shows while its worker asks the exchange: one centred
// line of text in the middle. A window of its own (a taskbar button too), since it may be shown
// before the main window is. The derived form starts its attempt from startWaiting(), which runs
// when the window is first shown; closing the window in any way stops waiting for the worker.
class WaitWindow : public QDialog {
    Q_OBJECT
public:
    WaitWindow(const QString& objectName, const QString& text);

protected:
    // Adds the button "Прервать", which closes the window (as Esc does).
    void addStopButton();

    virtual void startWaiting() = 0;
    // Stops waiting for the running worker, if any.
    virtual void stopWaiting() = 0;

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QLabel* lbBackgroundMessage;
    bool m_started = false;
};

} // namespace components

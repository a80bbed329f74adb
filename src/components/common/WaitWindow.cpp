/*
 * Lays out a fixed-size frameless dialog and ties the derived form's waiting to its life on
 * screen. The first show queues startWaiting(); accept(), reject() and Esc all pass through
 * done(), which calls stopWaiting() before the dialog closes.
 */
#include "components/common/WaitWindow.h"

#include "components/common/CentredOnScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace components {

WaitWindow::WaitWindow(const QString& objectName, const QString& text)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    , lbBackgroundMessage(new QLabel(text, this))
{
    setObjectName(objectName);
    setFixedSize(413, 98);
    lbBackgroundMessage->setObjectName(QStringLiteral("lbBackgroundMessage"));
    lbBackgroundMessage->setGeometry(8, 41, 397, 16);
    lbBackgroundMessage->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    lbBackgroundMessage->setFont(font);
    centreOnScreen(this);
}

void WaitWindow::addStopButton()
{
    auto* stop = new QPushButton(QStringLiteral("Прервать"), this);
    stop->setObjectName(QStringLiteral("ButtonStop"));
    // In the 413 by 98 window this is (330, 67), leaving 8 pixels to the right and below.
    stop->setGeometry(width() - 83, height() - 31, 75, 23);
    connect(stop, &QPushButton::clicked, this, &QDialog::reject);
}

void WaitWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    // Never reset, so showing the window again starts no second attempt.
    m_started = true;
    // Started once the window is up, so a worker that answers at once still finds it waiting.
    QTimer::singleShot(0, this, [this] {
        // The window may have been closed before the timer fired.
        if (isVisible())
            startWaiting();
    });
}

void WaitWindow::done(int result)
{
    stopWaiting();
    QDialog::done(result);
}

} // namespace components

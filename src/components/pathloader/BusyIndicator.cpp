/*
 * Animates a ring of dots from a timer that runs only between the show and hide events. Each tick
 * moves m_step on and asks for a repaint, which draws that dot opaque and the others faint.
 */
#include "components/pathloader/BusyIndicator.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace pathloader {
namespace {

constexpr int kDots = 8;
constexpr int kStepMs = 100;

} // namespace

BusyIndicator::BusyIndicator(QWidget* parent)
    : QWidget(parent)
{
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Wraps from 7 to 0, so a full turn takes 8 steps of 100 ms, 800 ms.
        m_step = (m_step + 1) % kDots;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double radius = std::min(width(), height()) / 2.0;
    const double dot = radius / 4.0;
    const QColor lit = palette().highlight().color();
    for (int i = 0; i < kDots; ++i) {
        const double angle = 2 * std::numbers::pi * i / kDots;
        // Pulling the ring in by one dot radius keeps the dots inside: a 32-pixel square gives
        // radius 16, dots of 4 and a ring of 12.
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * (radius - dot);
        QColor colour = lit;
        colour.setAlphaF(i == m_step ? 1.0 : 0.25);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(at, dot, dot);
    }
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace pathloader

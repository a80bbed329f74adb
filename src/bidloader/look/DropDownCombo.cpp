/*
 * Extends QComboBox's popup and input handlers to report opening and closing and to drop stepping
 * input while read-only. A deferred list is made before initPopup() goes out, so its handlers find
 * the list installed.
 */
#include "bidloader/look/DropDownCombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWheelEvent>

#include <utility>

DropDownCombo::DropDownCombo(QWidget* parent)
    : QComboBox(parent)
{
}

void DropDownCombo::showPopup()
{
    // The maker is taken out of m_makeList before it runs, so later openings do not run it again.
    if (m_makeList)
        std::exchange(m_makeList, nullptr)();
    emit initPopup();
    QComboBox::showPopup();
}

void DropDownCombo::hidePopup()
{
    // Read before hiding, so that a call with no list open sends no closeUp().
    const bool wasShown = view()->isVisible();
    QComboBox::hidePopup();
    // The list applies a clicked item only after it has hidden itself.
    if (wasShown)
        QMetaObject::invokeMethod(this, &DropDownCombo::closeUp, Qt::QueuedConnection);
}

void DropDownCombo::keyPressEvent(QKeyEvent* event)
{
    const bool opensList = event->key() == Qt::Key_F4
        || (event->modifiers().testFlag(Qt::AltModifier)
            && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up));
    if (m_readOnly && !opensList) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DropDownCombo::wheelEvent(QWheelEvent* event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

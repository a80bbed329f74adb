/*
 * Pushes a wait cursor onto Qt's override-cursor stack when a blocking call starts and pops it
 * afterwards, so each start needs its matching end.
 */
#include "components/common/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace components {

void WaitCursor::blockingCallStarted()
{
    ++m_shown;
    ++m_depth;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void WaitCursor::blockingCallEnded()
{
    --m_depth;
    QGuiApplication::restoreOverrideCursor();
}

WaitCursor& WaitCursor::install()
{
    static WaitCursor cursor;
    soap::setBlockingCallHook(&cursor);
    return cursor;
}

} // namespace components

#include "components/common/TaskbarButton.h"

#include <QApplication>
#include <QMainWindow>

#include <algorithm>

namespace components {

bool mainWindowVisible()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* window) {
        return window->isVisible() && qobject_cast<const QMainWindow*>(window);
    });
}

void giveTaskbarButtonWhenAlone(QWidget* form)
{
    if (mainWindowVisible())
        return;
    // A plain window type keeps the title bar and the close button; exec() still makes it modal.
    form->setWindowFlags((form->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
}

} // namespace components

/*
 * Builds the main window's tool bar and menu bar from two constant tables and ties handlers to the
 * resulting actions. Each table row carries a pointer to a member of MainCommands; the constructor
 * makes the action, names it and stores it through that pointer, so the table alone decides which
 * member gets which command. The actions belong to the window or to their menu, and the struct
 * only points at them. onCommand() is called afterwards with a stored action, since before the
 * constructor has run the members are null.
 */
#include "bidloader/mainwindow/MainCommands.h"

#include "bidloader/look/ToolBarIcons.h"
#include "bidloader/mainwindow/CommandGuard.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <vector>

namespace {

// One button of the tool bar. The rows are filled by position, so a new field or a changed order
// here means changing each row of the table as well.
struct ToolCommand {
    QAction* MainCommands::*action;
    const char* name;
    const char* hint;
    QStyle::StandardPixmap icon;
    bool checkStyle; // down while its handler runs
    bool separatorBefore;
};

// The tool bar, in order.
const ToolCommand kToolCommands[] = {
    { &MainCommands::tool_connect_TB, "tool_connect_TB", "Подключить БД", QStyle::SP_DriveNetIcon, false,
        false },
    { &MainCommands::tool_add_TB, "tool_add_TB", "Добавить", QStyle::SP_FileIcon, true, true },
    { &MainCommands::tool_edit_TB, "tool_edit_TB", "Редактировать", QStyle::SP_FileDialogDetailedView, true,
        false },
    { &MainCommands::tool_del_TB, "tool_del_TB", "Удалить", QStyle::SP_TrashIcon, true, false },
    { &MainCommands::tool_seek_TB, "tool_seek_TB", "Поиск/Обновить", QStyle::SP_BrowserReload, true, false },
    { &MainCommands::tbNotice, "tbNotice", "Доска объявлений", QStyle::SP_MessageBoxInformation, false,
        true },
    { &MainCommands::client_show_TB, "client_show_TB", "Клиенты брокера", QStyle::SP_DirHomeIcon, true,
        false },
    { &MainCommands::tool_send_TB, "tool_send_TB", "Отправить", QStyle::SP_ArrowForward, false, false },
    { &MainCommands::seek_in_session_TB, "seek_in_session_TB", "Искать в сессиях",
        QStyle::SP_FileDialogContentsView, false, false },
    { &MainCommands::packet_TB, "packet_TB", "Пакетная подача заявок", QStyle::SP_FileDialogListView, false,
        false },
    { &MainCommands::set_start_price_TB, "set_start_price_TB", "Сформировать котировочные цены",
        QStyle::SP_DialogApplyButton, false, false },
    { &MainCommands::btnFirmsCargoTB, "btnFirmsCargoTB", "Формирование объемов поставок  грузополучателей",
        QStyle::SP_DirIcon, false, false },
};

struct MenuCommand {
    QAction* MainCommands::*action;
    const char* name;
    const char* text;
};

// One menu with its items in the order shown. The items are a vector because the menus differ in
// length: two or four commands.
struct Menu {
    const char* name;
    const char* title;
    std::vector<MenuCommand> items;
};

// The menu bar, in order.
const Menu kMenus[] = {
    { "fileMenu", "Файл",
        { { &MainCommands::Connect_DB, "Connect_DB", "Подключить БД" },
            { &MainCommands::exitMenuItem, "exitMenuItem", "Выход" } } },
    { "editMenu", "Редактирование",
        { { &MainCommands::addMenuItem, "addMenuItem", "Добавить " },
            { &MainCommands::editMenuItem, "editMenuItem", "Редактировать" },
            { &MainCommands::deleteMenuItem, "deleteMenuItem", "Удалить" },
            { &MainCommands::seekMenuItem, "seekMenuItem", "Поиск" } } },
    { "toolsMenu", "Инструменты",
        { { &MainCommands::tool_send, "tool_send", "Отправить" },
            { &MainCommands::client_show, "client_show", "Клиенты брокера" } } },
    { "helpMenu", "Справка",
        { { &MainCommands::aboutMenuItem, "aboutMenuItem", "О программе" },
            { &MainCommands::helpMenuItem, "helpMenuItem", "Помощь" } } },
};

} // namespace

// The loops follow the tables, so moving a row moves its button or menu item. The members are
// assigned inside the loops; code that uses one by name, such as the caption of
// set_start_price_TB, has to come after its loop.
MainCommands::MainCommands(QMainWindow& window)
{
    QToolBar* bar = window.addToolBar(QStringLiteral("Команды"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    for (const ToolCommand& command : kToolCommands) {
        if (command.separatorBefore)
            bar->addSeparator();
        // The hints hold Cyrillic text and need the UTF-8 conversion; the object names are plain
        // ASCII, for which Latin-1 is enough.
        const QString hint = QString::fromUtf8(command.hint);
        auto* action = new QAction(toolBarIcon(command.icon, window.style()), hint, &window);
        action->setObjectName(QLatin1String(command.name));
        action->setToolTip(hint);
        // Qt toggles a checkable action before it emits triggered, so the button is already down
        // when the handler starts. onCommand() lets it up again.
        action->setCheckable(command.checkStyle);
        bar->addAction(action);
        // The bar makes the button inside addAction(), so widgetForAction() can find it only after
        // that call.
        bar->widgetForAction(action)->setObjectName(QLatin1String(command.name));
        this->*command.action = action;
    }
    // The quota start prices show their caption, with a hint of their own.
    set_start_price_TB->setToolTip(
        QStringLiteral(" Заполнение стартовой цены минимально допустимым значением"));
    // For a plain QAction the bar makes a QToolButton, so the cast finds it. The caption shown is
    // the action's text from the table, which the new tool tip leaves as it was.
    qobject_cast<QToolButton*>(bar->widgetForAction(set_start_price_TB))
        ->setToolButtonStyle(Qt::ToolButtonTextOnly);

    for (const Menu& menu : kMenus) {
        QMenu* items = window.menuBar()->addMenu(QString::fromUtf8(menu.title));
        items->setObjectName(QLatin1String(menu.name));
        for (const MenuCommand& item : menu.items) {
            // The menu makes and owns this action. It is separate from the tool button's action
            // for the same job, so enabling one does not enable the other.
            QAction* action = items->addAction(QString::fromUtf8(item.text));
            action->setObjectName(QLatin1String(item.name));
            this->*item.action = action;
        }
    }
}

// The handler is copied into the connection, so the caller's function object may go away. The
// connection ends when the command or the context is destroyed.
void onCommand(QAction* command, QObject* context, const std::function<void()>& handler)
{
    QObject::connect(command, &QAction::triggered, context, [command, handler] {
        // The release below depends on runGuarded() returning; an exception that got past it would
        // leave the button down. setChecked() emits toggled but not triggered, so the release does
        // not start the handler again.
        runGuarded(handler);
        if (command->isCheckable())
            command->setChecked(false);
    });
}

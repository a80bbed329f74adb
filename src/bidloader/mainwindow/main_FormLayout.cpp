// Building the controls of the main window: tool bar, menu, header grid, session panel, pages.
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/look/PlainHeaderView.h"
#include "bidloader/look/ToolBarIcons.h"
#include "bidloader/mainwindow/GridColumn.h"
#include "bidloader/mainwindow/main_Form.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QLabel* namedLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QWidget* namedPage(const char* name, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

} // namespace

QAction* Tmain_Form::addToolCommand(
    QToolBar* bar, const char* name, const QString& hint, int icon, bool checkStyle)
{
    auto* action = new QAction(toolBarIcon(static_cast<QStyle::StandardPixmap>(icon), style()), hint, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setCheckable(checkStyle);
    bar->addAction(action);
    bar->widgetForAction(action)->setObjectName(QLatin1String(name));
    return action;
}

QAction* Tmain_Form::addMenuCommand(QMenu* menu, const char* name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

void Tmain_Form::buildCommands()
{
    auto* bar = addToolBar(QStringLiteral("Команды"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    tool_connect_TB
        = addToolCommand(bar, "tool_connect_TB", QStringLiteral("Подключить БД"), QStyle::SP_DriveNetIcon);
    bar->addSeparator();
    tool_add_TB = addToolCommand(bar, "tool_add_TB", QStringLiteral("Добавить"), QStyle::SP_FileIcon, true);
    tool_edit_TB = addToolCommand(
        bar, "tool_edit_TB", QStringLiteral("Редактировать"), QStyle::SP_FileDialogDetailedView, true);
    tool_del_TB = addToolCommand(bar, "tool_del_TB", QStringLiteral("Удалить"), QStyle::SP_TrashIcon, true);
    tool_seek_TB = addToolCommand(
        bar, "tool_seek_TB", QStringLiteral("Поиск/Обновить"), QStyle::SP_BrowserReload, true);
    bar->addSeparator();
    tbNotice = addToolCommand(
        bar, "tbNotice", QStringLiteral("Доска объявлений"), QStyle::SP_MessageBoxInformation);
    client_show_TB = addToolCommand(
        bar, "client_show_TB", QStringLiteral("Клиенты брокера"), QStyle::SP_DirHomeIcon, true);
    tool_send_TB = addToolCommand(bar, "tool_send_TB", QStringLiteral("Отправить"), QStyle::SP_ArrowForward);
    seek_in_session_TB = addToolCommand(
        bar, "seek_in_session_TB", QStringLiteral("Искать в сессиях"), QStyle::SP_FileDialogContentsView);
    packet_TB = addToolCommand(
        bar, "packet_TB", QStringLiteral("Пакетная подача заявок"), QStyle::SP_FileDialogListView);
    set_start_price_TB = addToolCommand(bar, "set_start_price_TB",
        QStringLiteral("Сформировать котировочные цены"), QStyle::SP_DialogApplyButton);
    set_start_price_TB->setToolTip(
        QStringLiteral(" Заполнение стартовой цены минимально допустимым значением"));
    qobject_cast<QToolButton*>(bar->widgetForAction(set_start_price_TB))
        ->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnFirmsCargoTB = addToolCommand(bar, "btnFirmsCargoTB",
        QStringLiteral("Формирование объемов поставок  грузополучателей"), QStyle::SP_DirIcon);
}

void Tmain_Form::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("fileMenu"));
    Connect_DB = addMenuCommand(file, "Connect_DB", QStringLiteral("Подключить БД"));
    exitMenuItem = addMenuCommand(file, "exitMenuItem", QStringLiteral("Выход"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("Редактирование"));
    edit->setObjectName(QStringLiteral("editMenu"));
    addMenuItem = addMenuCommand(edit, "addMenuItem", QStringLiteral("Добавить "));
    editMenuItem = addMenuCommand(edit, "editMenuItem", QStringLiteral("Редактировать"));
    deleteMenuItem = addMenuCommand(edit, "deleteMenuItem", QStringLiteral("Удалить"));
    seekMenuItem = addMenuCommand(edit, "seekMenuItem", QStringLiteral("Поиск"));

    QMenu* tools = menuBar()->addMenu(QStringLiteral("Инструменты"));
    tools->setObjectName(QStringLiteral("toolsMenu"));
    tool_send = addMenuCommand(tools, "tool_send", QStringLiteral("Отправить"));
    client_show = addMenuCommand(tools, "client_show", QStringLiteral("Клиенты брокера"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("Справка"));
    help->setObjectName(QStringLiteral("helpMenu"));
    aboutMenuItem = addMenuCommand(help, "aboutMenuItem", QStringLiteral("О программе"));
    helpMenuItem = addMenuCommand(help, "helpMenuItem", QStringLiteral("Помощь"));
}

QWidget* Tmain_Form::buildHeaderGrid()
{
    auto* panel = new QWidget(centralWidget());
    panel->setObjectName(QStringLiteral("headerPanel"));
    cxGrid1 = new QFrame(panel);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setFixedWidth(510);
    cxGrid1TableView1 = new QTableView(cxGrid1);
    cxGrid1TableView1->setObjectName(QStringLiteral("cxGrid1TableView1"));
    cxGrid1TableView1->setHorizontalHeader(new PlainHeaderView(Qt::Horizontal, cxGrid1TableView1));
    auto* model = new QStandardItemModel(1, 8, cxGrid1TableView1);
    model->setHorizontalHeaderLabels({ QStringLiteral("ФИО трейдера"), QStringLiteral("Рег. № трейдера"),
        QStringLiteral("Участник биржевой торговли"), QStringLiteral("Рег. № участника"),
        QStringLiteral("Клиент участника биржевой торговли"), QStringLiteral("Рег. № клиента"),
        QStringLiteral("Тип договора"), QStringLiteral("Обособленное структурное подразделение") });
    // The header's modes are set before the model so that its sections are sized once, as they are made.
    cxGrid1TableView1->verticalHeader()->hide();
    cxGrid1TableView1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cxGrid1TableView1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1TableView1->setModel(model);
    cxGrid1TableView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxGrid1TableView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxGrid1TableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(cxGrid1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrid1TableView1);

    FIOColumn = new GridColumn(QStringLiteral("FIOColumn"), cxGrid1TableView1, 0);
    TrRegNumColumn = new GridColumn(QStringLiteral("TrRegNumColumn"), cxGrid1TableView1, 1);
    FirmColumn = new GridColumn(QStringLiteral("FirmColumn"), cxGrid1TableView1, 2);
    FirmRegNumColumn = new GridColumn(QStringLiteral("FirmRegNumColumn"), cxGrid1TableView1, 3);
    ClientColumn = new GridColumn(QStringLiteral("ClientColumn"), cxGrid1TableView1, 4);
    ClRegNumColumn = new GridColumn(QStringLiteral("ClRegNumColumn"), cxGrid1TableView1, 5);
    TypeAgreementColumn = new GridColumn(QStringLiteral("TypeAgreementColumn"), cxGrid1TableView1, 6);
    FirmBranchColumn = new GridColumn(QStringLiteral("FirmBranchColumn"), cxGrid1TableView1, 7);
    for (GridColumn* hidden : { ClientColumn, ClRegNumColumn, TypeAgreementColumn, FirmBranchColumn })
        hidden->setVisible(false);
    // Measured once the client columns are hidden: their captions are not measured again for it.
    const int height = cxGrid1TableView1->horizontalHeader()->sizeHint().height()
        + cxGrid1TableView1->verticalHeader()->defaultSectionSize() + 2 * cxGrid1TableView1->frameWidth();
    cxGrid1TableView1->setFixedHeight(height);

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(cxGrid1);
    row->addStretch(1);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return panel;
}

QWidget* Tmain_Form::buildSessionPanel()
{
    auto* panel = new QGroupBox(centralWidget());
    panel->setObjectName(QStringLiteral("sessionPanel"));
    auto* layout = new QGridLayout(panel);

    layout->addWidget(new QLabel(QStringLiteral("Выбор торговой  сессии"), panel), 0, 0);
    name_session_LookCombo = new DropDownCombo(panel);
    name_session_LookCombo->setObjectName(QStringLiteral("name_session_LookCombo"));
    name_session_LookCombo->setMinimumWidth(400);
    auto* sessions = new QStandardItemModel(0, 3, name_session_LookCombo);
    sessions->setHorizontalHeaderLabels(
        { QStringLiteral("Наименование"), QStringLiteral("Дата проведения"), QStringLiteral("Номер") });
    name_session_LookCombo->setModel(sessions);
    name_session_LookCombo->setListMaker([combo = name_session_LookCombo] {
        auto* list = new QTreeView(combo);
        list->setHeader(new PlainHeaderView(Qt::Horizontal, list));
        list->setRootIsDecorated(false);
        list->setMinimumWidth(600);
        combo->setView(list);
        list->setColumnWidth(0, 400);
        list->setColumnWidth(1, 110);
        list->setColumnWidth(2, 40);
    });
    name_session_LookCombo->setEnabled(false);
    layout->addWidget(name_session_LookCombo, 1, 0, 1, 1);

    number_ses_Label = namedLabel("number_ses_Label", panel);
    time_session_Label = namedLabel("time_session_Label", panel);
    stage_session_Label = namedLabel("stage_session_Label", panel);
    cur_date_Label = namedLabel("cur_date_Label", panel);
    const QList<QPair<QString, QLabel*>> values {
        { QStringLiteral("Номер сессии:"), number_ses_Label },
        { QStringLiteral("Дата проведения сессии: "), time_session_Label },
        { QStringLiteral("Стадия сессии:"), stage_session_Label },
        { QStringLiteral("Текущая биржевая дата:"), cur_date_Label },
    };
    for (int i = 0; i < values.size(); ++i) {
        const int row = i % 2;
        const int column = 1 + 2 * (i / 2);
        layout->addWidget(new QLabel(values[i].first, panel), row, column, Qt::AlignRight);
        layout->addWidget(values[i].second, row, column + 1);
        values[i].second->setMinimumWidth(150);
        values[i].second->hide();
    }
    layout->setColumnStretch(5, 1);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return panel;
}

QWidget* Tmain_Form::buildEditPage()
{
    QWidget* page = namedPage("Third", cxPageControl1);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Товарная группа"), page));
    cbGoodsGroup = new DropDownCombo(page);
    // The shown name may outlive the list it came from (another session's goods groups), so the
    // combo keeps its own text; the user still only picks from the list.
    cbGoodsGroup->setEditable(true);
    cbGoodsGroup->lineEdit()->setReadOnly(true);
    cbGoodsGroup->setInsertPolicy(QComboBox::NoInsert);
    cbGoodsGroup->setObjectName(QStringLiteral("cbGoodsGroup"));
    cbGoodsGroup->setMinimumWidth(300);
    top->addWidget(cbGoodsGroup);
    cbGoodsGroupStatCode = new QComboBox(page);
    cbGoodsGroupStatCode->setObjectName(QStringLiteral("cbGoodsGroupStatCode"));
    cbGoodsGroupStatCode->hide();
    top->addWidget(cbGoodsGroupStatCode);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Количество заявок:"), page));
    lblBidsCounter = namedLabel("lblBidsCounter", page);
    top->addWidget(lblBidsCounter);
    top->addStretch(1);

    my_bid_Panel = namedLabel("my_bid_Panel", page);
    my_bid_Panel->setFrameShape(QFrame::StyledPanel);
    my_bid_Panel->setAlignment(Qt::AlignCenter);
    my_bid_Panel->setMinimumHeight(24);

    editPageControl = new QTabWidget(page);
    editPageControl->setObjectName(QStringLiteral("editPageControl"));
    editPageControl->tabBar()->hide();
    editPageControl->setDocumentMode(true);
    first_TS = namedPage("first_TS", editPageControl);
    editPageControl->addTab(first_TS, QString());

    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(my_bid_Panel);
    layout->addWidget(editPageControl, 1);
    return page;
}

QWidget* Tmain_Form::buildPageControl()
{
    cxPageControl1 = new QTabWidget(centralWidget());
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    First = namedPage("First", cxPageControl1);
    Second = namedPage("Second", cxPageControl1);
    Third = buildEditPage();
    cxPageControl1->addTab(First, QStringLiteral("Поданные заявки"));
    cxPageControl1->addTab(Second, QStringLiteral("Архив"));
    cxPageControl1->addTab(Third, QStringLiteral("Редактирование"));
    return cxPageControl1;
}

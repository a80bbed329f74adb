// Building the panels of the main window: header grid, session panel, pages.
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/look/PlainHeaderView.h"
#include "bidloader/mainwindow/BrokerHeaderGrid.h"
#include "bidloader/mainwindow/ClientHeader.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/main_Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QLabel* namedLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText); // they show the exchange's texts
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

QWidget* Tmain_Form::buildHeaderGrid()
{
    auto* panel = new QWidget(centralWidget());
    panel->setObjectName(QStringLiteral("headerPanel"));
    clientHeader
        = new ClientHeader(session_state, data_module, panel, commands.client_show_TB, commands.client_show);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(clientHeader->grid());
    row->addStretch(1);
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
    first_TS = new GoodsGroupForms(editPageControl);
    first_TS->setObjectName(QStringLiteral("first_TS"));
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

// Building the panels of the main window: header grid and pages.
#include "bidloader/mainwindow/BrokerHeaderGrid.h"
#include "bidloader/mainwindow/ClientHeader.h"
#include "bidloader/mainwindow/GoodsGroupChoice.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/SessionViews.h"
#include "bidloader/mainwindow/main_Form.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Each page starts with a vertical layout without margins; buildPageControl relies on that layout
// type when it fills the third page.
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
    m_clientHeader
        = new ClientHeader(m_session, m_data, panel, commands.client_show_TB, commands.client_show);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_clientHeader->headerGrid());
    // The stretch takes the spare width, so the grid keeps its fixed width at the left, while the
    // size policy stops the panel from growing in height.
    row->addStretch(1);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return panel;
}

// Builds the three pages and then the objects that work on them. The order of the addTab calls
// fixes the page numbers, which tool_seek_TBClick compares with PageCurrentBids and PageArchive,
// so a tab moved or inserted here must be matched there.
QWidget* Tmain_Form::buildPageControl()
{
    cxPageControl1 = new QTabWidget(centralWidget());
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    QWidget* first = namedPage("First", cxPageControl1);
    QWidget* second = namedPage("Second", cxPageControl1);
    QWidget* page = namedPage("Third", cxPageControl1);
    m_goodsGroups = new GoodsGroupChoice(m_session, m_data, page);

    auto* editPageControl = new QTabWidget(page); // tabs hidden
    editPageControl->setObjectName(QStringLiteral("editPageControl"));
    editPageControl->tabBar()->hide();
    editPageControl->setDocumentMode(true);
    first_TS = new GoodsGroupForms(m_session, editPageControl);
    first_TS->setObjectName(QStringLiteral("first_TS"));
    editPageControl->addTab(first_TS, QString());

    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_goodsGroups);
    // The stretch of 1 gives the spare height to the entry forms and leaves the goods group choice
    // at its own height.
    layout->addWidget(editPageControl, 1);
    cxPageControl1->addTab(first, QStringLiteral("Поданные заявки"));
    cxPageControl1->addTab(second, QStringLiteral("Архив"));
    cxPageControl1->addTab(page, QStringLiteral("Редактирование"));
    // SessionViews receives the first two pages by reference and gets its views through callbacks
    // into this window, so the pages have to exist before it is made.
    m_views = std::make_unique<SessionViews>(m_session, m_data, commands, *m_sessionChoice, *first, *second,
        SessionViews::Makers { [this] { return makeCurrentBidsView(); }, [this] { return makeArchiveView(); },
            [this] { CheckDepositButton(); }, [this] { tool_seek_TBClick(); } });
    return cxPageControl1;
}

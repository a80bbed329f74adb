/*
 * Builds the bid view's form, connects its parts and keeps its choices in step with the session
 * state. The constructor that is given a client grid also reads the view template and hands the
 * same column list to the tree model and to the column layout. Opening the view-kind or direction
 * list adapts it to the address-deal stage first. Focus changes in the tree go to the lot
 * information toggle, which asks the view back for the focused lot, and a choice in the page bar
 * loads a page.
 */
#include "bidloader/views/UUniView.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/session/WindowContext.h"
#include "bidloader/views/DepositButton.h"
#include "bidloader/views/LotInfoPanel.h"
#include "bidloader/views/LotInfoToggle.h"
#include "bidloader/views/ViewBidsModel.h"
#include "bidloader/views/ViewColumns.h"
#include "bidloader/views/ViewFilterLine.h"
#include "bidloader/views/ViewPageBar.h"
#include "bidloader/views/ViewPainting.h"
#include "dataset/ClientDataSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The combo box starts with nothing chosen. The -1 has to follow addItems, since filling an empty
// combo box selects its first item.
DropDownCombo* fixedList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = new DropDownCombo(parent);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

} // namespace

TUniView::TUniView(const WindowContext& context, QWidget* parent)
    : QWidget(parent)
    , m_session(context.session)
    , m_mainWindow(context.mainWindow)
    , m_data(context.data)
{
    buildForm();
}

TUniView::TUniView(int bidType, int typeMarket, int clientGrid, const WindowContext& context, QWidget* parent)
    : QWidget(parent)
    , m_session(context.session)
    , m_mainWindow(context.mainWindow)
    , m_data(context.data)
    , bid_type(bidType)
    , type_market(typeMarket)
    , idClientGridNumber(clientGrid)
{
    // buildForm has to come first: BuildColumns uses the model, the column layout and cbxView that
    // it creates.
    buildForm();
    BuildColumns();
    Panel4->hide();
}

// Defined here because the header only forward-declares ViewColumns, and the unique_ptr needs the
// complete type to delete it.
TUniView::~TUniView() = default;

// The order of creation matters: the tree exists before the filter line and the column layout, the
// button and the panel before the toggle, and the page-size list before the page bar, because each
// is passed to the constructor that follows.
void TUniView::buildForm()
{
    setObjectName(QStringLiteral("UniView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* headerBox = new QWidget(this);
    auto* header = new QHBoxLayout(headerBox);
    header->setContentsMargins(4, 2, 4, 2);
    cbxNaprav = fixedList(headerBox, "cbxNaprav", { QStringLiteral("покупка"), QStringLiteral("продажа") });
    cbxView = fixedList(headerBox, "cbxView",
        { QStringLiteral("Все заявки"), QStringLiteral("Мои заявки"),
            QStringLiteral("Мои заявки, отклоненные отделом") });
    cbxPageSize = fixedList(headerBox, "cbxPageSize",
        { QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("60") });
    // Index 1 is "40", so a page size is set from the start, unlike the direction and the view
    // kind.
    cbxPageSize->setCurrentIndex(1);
    auto* btnInfo = new QToolButton(headerBox);
    btnInfo->setObjectName(QStringLiteral("btnInfo"));
    btnInfo->setText(QStringLiteral("Подробнее о заявке"));
    btnInfo->setCheckable(true);
    m_deposit = new DepositButton(m_session, m_data, this);
    connect(m_deposit, &DepositButton::bidsToRepaint, this, [this] { repaintBids(); });
    header->addWidget(new QLabel(QStringLiteral("Направление"), headerBox));
    header->addWidget(cbxNaprav);
    header->addWidget(new QLabel(QStringLiteral("Просмотреть"), headerBox));
    header->addWidget(cbxView);
    header->addWidget(new QLabel(QStringLiteral("Выводить по"), headerBox));
    header->addWidget(cbxPageSize);
    header->addWidget(btnInfo);
    header->addWidget(m_deposit->depositButton());
    header->addStretch(1);
    layout->addWidget(headerBox);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(4);
    auto* trees = new QWidget(Splitter1);
    auto* treesLayout = new QVBoxLayout(trees);
    treesLayout->setContentsMargins(0, 0, 0, 0);
    treesLayout->setSpacing(0);
    cxDBTreeList1 = new QTreeView(trees);
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    cxDBTreeList1->setHeader(new BandHeaderView(cxDBTreeList1));
    cxDBTreeList1->setItemDelegate(new BidCellDelegate(cxDBTreeList1));
    cxDBTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxDBTreeList1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxDBTreeList1->setWordWrap(true);
    // Wrapped text gives rows different heights, so the tree may not assume one height for them.
    cxDBTreeList1->setUniformRowHeights(false);
    cxDBTreeList1->setIndentation(12);
    cxDBTreeList1->setIconSize(QSize(12, 12));
    cxDBTreeList1->header()->setStretchLastSection(true);
    m_bidsModel = new ViewBidsModel(this);
    cxDBTreeList1->setModel(m_bidsModel);
    m_filterLine = new ViewFilterLine(cxDBTreeList1, trees);
    // Owned by the view and not by a Qt parent. Members are destroyed before QWidget deletes its
    // children, so this object goes before the tree and the filter line it was given.
    m_columns = std::make_unique<ViewColumns>(*cxDBTreeList1, *m_filterLine);
    treesLayout->addWidget(m_filterLine);
    treesLayout->addWidget(cxDBTreeList1, 1);

    Panel4 = new LotInfoPanel(Splitter1);
    // The toggle gets a function instead of a lot, so it sees the focus as it is at the moment it
    // asks.
    m_lotInfo = new LotInfoToggle(*btnInfo, *Panel4, m_data, m_session, [this] { return lotInfoSubject(); });
    // The order of these calls sets the order on screen: trees on the left, panel on the right.
    // Stretch factor 1 on index 0 gives extra width to the trees.
    Splitter1->addWidget(trees);
    Splitter1->addWidget(Panel4);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({ 900, 300 });
    Panel4->hide();
    layout->addWidget(Splitter1, 1);

    m_pageBar = new ViewPageBar(*cbxPageSize, this);
    layout->addWidget(m_pageBar);

    connect(cbxView, &DropDownCombo::initPopup, this, [this] { cbxViewPropertiesInitPopup(); });
    connect(cbxNaprav, &DropDownCombo::initPopup, this, [this] { cbxNapravPropertiesInitPopup(); });
    connect(cbxNaprav, &DropDownCombo::closeUp, this, [this] { cbxNapravPropertiesCloseUp(); });
    connect(m_pageBar, &ViewPageBar::pageChosen, this, [this] { LoadPage(); });
    connect(cxDBTreeList1, &QTreeView::collapsed, m_bidsModel, &ViewBidsModel::rowCollapsed);
    connect(cxDBTreeList1, &QTreeView::expanded, this,
        [this](const QModelIndex& i) { m_bidsModel->rowExpanded(i, iFirstExpand != 0); });
    // setModel creates the selection model, so this connection has to follow it, and another
    // setModel on the tree would lose it. The signal also comes when the focus moves to another
    // column of the same row.
    connect(cxDBTreeList1->selectionModel(), &QItemSelectionModel::currentChanged, m_lotInfo,
        [this](const QModelIndex& current) {
            // Losing the current row is not passed on; the toggle hears of rows that exist.
            if (current.isValid())
                m_lotInfo->focusedNodeChanged();
        });
}

void TUniView::BuildColumns()
{
    dataset::ClientDataSet& rows = *m_data.cdsUniViewTemplate;
    // The dataset belongs to the data module and may still hold the rows of an earlier request, so
    // it is closed before the parameter changes and opened again for this grid.
    rows.close();
    rows.params().setValue(u"one", idClientGridNumber);
    rows.open();
    const QList<ViewColumnInfo> columns = readViewTemplate(rows);
    // The model and the column layout get the same list, so a column number means the same column
    // in both.
    m_bidsModel->setColumns(columns);
    m_columns->setColumns(columns);
    m_columns->setReasonRejectColumn(cbxView->currentText());
}

bool TUniView::filterRowHasNode() const
{
    return m_filterLine->filterRowHasNode();
}

bool TUniView::bidTreeHasRows() const
{
    // Counts top-level rows, that is lots; sub-lots are not needed to tell whether the tree is
    // empty.
    return cxDBTreeList1->model() && cxDBTreeList1->model()->rowCount() > 0;
}

QString TUniView::viewKindText() const
{
    return cbxView->currentText();
}

void TUniView::cbxViewPropertiesInitPopup()
{
    // Outside the address-deal stage, or with another role than 0, the list stays as it is.
    if (!m_session.inAddressDealStage() || m_session.iRole != 0)
        return;
    const QSignalBlocker blocker(cbxView);
    // The choice is kept as text because positions shift: "Мои заявки" is index 1 in the list made
    // by buildForm and 0 in this one. "Все заявки" is missing here, so findText gives -1 and
    // nothing stays chosen.
    const QString chosen = cbxView->currentText();
    cbxView->clear();
    cbxView->addItems({ QStringLiteral("Мои заявки"), QStringLiteral("Мои заявки, отклоненные отделом") });
    cbxView->setCurrentIndex(cbxView->findText(chosen));
}

void TUniView::cbxNapravPropertiesInitPopup()
{
    if (!m_session.inAddressDealStage())
        return;
    // Address deals are sales only: the direction is fixed.
    cbxNaprav->setCurrentIndex(1);
    cbxNaprav->setEnabled(false);
}

void TUniView::cbxNapravPropertiesCloseUp()
{
    const bool type4 = SessionState::isType4(m_session.vTypeSession);
    // The call is made with false as well, so the command follows the choice both ways. Index 0 is
    // "покупка": with rows in the tree and a type-4 session it gives true, while "продажа" or no
    // direction gives false.
    m_mainWindow.showConsigneesCommand(cbxNaprav->currentIndex() == 0 && bidTreeHasRows() && type4);
}

void TUniView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_session.inAddressDealStage()) {
        // Index 1 is "продажа", the same direction that cbxNapravPropertiesInitPopup fixes.
        cbxNaprav->setCurrentIndex(1);
        cbxView->setCurrentIndex(1);
    }
}

void TUniView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_filterLine->AlignFilterRow();
}

void TUniView::realignPanels()
{
    // Invalidating and activating makes the layout run now instead of later in the event loop, so
    // AlignFilterRow works with the new sizes.
    layout()->invalidate();
    layout()->activate();
    m_filterLine->AlignFilterRow();
}

void TUniView::resetTreeSizes()
{
    m_filterLine->resetSize();
    cxDBTreeList1->updateGeometry();
}

void TUniView::repaintBids()
{
    // The rows are painted on the viewport, so the update has to go there. It only schedules the
    // painting, and several calls in a row can merge into one.
    cxDBTreeList1->viewport()->update();
}

void TUniView::showGoodsOfDirection(const QString& direction, const QString& goodsName)
{
    // Matched by text; a direction that is not in the list leaves nothing chosen.
    cbxNaprav->setCurrentIndex(cbxNaprav->findText(direction));
    cbxView->setCurrentIndex(cbxView->findText(QStringLiteral("Все заявки")));
    m_filterLine->showInSecondCell(goodsName);
}

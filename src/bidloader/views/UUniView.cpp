#include "bidloader/views/UUniView.h"

#include "bidloader/datamodule/DataModProviders.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/look/PaintLock.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/session/WindowContext.h"
#include "bidloader/views/DepositButton.h"
#include "bidloader/views/FilterCellDelegate.h"
#include "bidloader/views/LotInfoPanel.h"
#include "bidloader/views/ViewBidsModel.h"
#include "bidloader/views/ViewFilterLine.h"
#include "bidloader/views/ViewPainting.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

DropDownCombo* fixedList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = new DropDownCombo(parent);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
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
    , m_clientGrid(clientGrid)
{
    buildForm();
    idClientGridNumber = clientGrid;
    BuildColumns();
    iBtnInfoPressed = 0;
    Panel4->hide();
    iCurrentPage = 1;
}

TUniView::~TUniView() = default;

void TUniView::buildForm()
{
    setObjectName(QStringLiteral("UniView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_headerBox = new QWidget(this);
    auto* header = new QHBoxLayout(m_headerBox);
    header->setContentsMargins(4, 2, 4, 2);
    cbxNaprav = fixedList(m_headerBox, "cbxNaprav", { QStringLiteral("покупка"), QStringLiteral("продажа") });
    cbxView = fixedList(m_headerBox, "cbxView",
        { QStringLiteral("Все заявки"), QStringLiteral("Мои заявки"),
            QStringLiteral("Мои заявки, отклоненные отделом") });
    cbxPageSize = fixedList(m_headerBox, "cbxPageSize",
        { QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("60") });
    cbxPageSize->setCurrentIndex(1);
    btnInfo = new QToolButton(m_headerBox);
    btnInfo->setObjectName(QStringLiteral("btnInfo"));
    btnInfo->setText(QStringLiteral("Подробнее о заявке"));
    btnInfo->setCheckable(true);
    m_deposit = new DepositButton(m_session, m_data, this);
    connect(m_deposit, &DepositButton::bidsToRepaint, this, [this] { repaintBids(); });
    header->addWidget(label(m_headerBox, QStringLiteral("Направление")));
    header->addWidget(cbxNaprav);
    header->addWidget(label(m_headerBox, QStringLiteral("Просмотреть")));
    header->addWidget(cbxView);
    header->addWidget(label(m_headerBox, QStringLiteral("Выводить по")));
    header->addWidget(cbxPageSize);
    header->addWidget(btnInfo);
    header->addWidget(m_deposit->depositButton());
    header->addStretch(1);
    layout->addWidget(m_headerBox);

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
    cxDBTreeList1->setUniformRowHeights(false);
    cxDBTreeList1->setIndentation(12);
    cxDBTreeList1->setIconSize(QSize(12, 12));
    cxDBTreeList1->header()->setStretchLastSection(true);
    m_bidsModel = new ViewBidsModel(this);
    cxDBTreeList1->setModel(m_bidsModel);
    m_filterLine = new ViewFilterLine(cxDBTreeList1, trees);
    treesLayout->addWidget(m_filterLine);
    treesLayout->addWidget(cxDBTreeList1, 1);

    Panel4 = new LotInfoPanel(Splitter1);
    Splitter1->addWidget(trees);
    Splitter1->addWidget(Panel4);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({ 900, 300 });
    Panel4->hide();
    layout->addWidget(Splitter1, 1);

    auto* status = new QHBoxLayout;
    status->setContentsMargins(4, 0, 4, 2);
    cxScrollBar1 = new QScrollBar(Qt::Horizontal, this);
    cxScrollBar1->setObjectName(QStringLiteral("cxScrollBar1"));
    cxScrollBar1->setRange(1, 2);
    cxScrollBar1->setPageStep(1);
    lblCurList = label(this, QStringLiteral("1"), "lblCurList");
    pnlViewAct = label(this, QStringLiteral("1-40"), "pnlViewAct");
    pnlAllLot = label(this, QStringLiteral("0"), "pnlAllLot");
    status->addWidget(cxScrollBar1, 1);
    status->addWidget(label(this, QStringLiteral("Раздел ")));
    status->addWidget(lblCurList);
    status->addWidget(label(this, QStringLiteral("Заявки:")));
    status->addWidget(pnlViewAct);
    status->addWidget(label(this, QStringLiteral("Всего заявок")));
    status->addWidget(pnlAllLot);
    layout->addLayout(status);

    connect(cbxView, &DropDownCombo::initPopup, this, [this] { cbxViewPropertiesInitPopup(); });
    connect(cbxNaprav, &DropDownCombo::initPopup, this, [this] { cbxNapravPropertiesInitPopup(); });
    connect(cbxNaprav, &DropDownCombo::closeUp, this, [this] { cbxNapravPropertiesCloseUp(); });
    connect(btnInfo, &QAbstractButton::clicked, this, [this] { btnInfoClick(); });
    connect(cxScrollBar1, &QScrollBar::valueChanged, this, [this](int position) { scrollChanged(position); });
    connect(cxDBTreeList1, &QTreeView::collapsed, this, [this](const QModelIndex& i) { rowCollapsed(i); });
    connect(cxDBTreeList1, &QTreeView::expanded, this, [this](const QModelIndex& i) { rowExpanded(i); });
    connect(cxDBTreeList1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { focusedNodeChanged(current); });
    connect(Panel4, &LotInfoPanel::lotRowFocused, this, [this] { Panel4->showClassifierHint(gsNameOkrb); });
}

void TUniView::BuildColumns()
{
    dataset::ClientDataSet& rows = *m_data.cdsUniViewTemplate;
    rows.close();
    rows.params().setValue(u"one", idClientGridNumber);
    rows.open();
    lsumList = readViewTemplate(rows);
    m_bidsModel->setColumns(lsumList);
    for (const ViewColumnInfo& column : lsumList) {
        cxDBTreeList1->setColumnHidden(column.ColumnNum, !column.visible);
        if (!column.width.isNull() && column.width.isValid() && column.width.toInt() > 0)
            cxDBTreeList1->setColumnWidth(column.ColumnNum, column.width.toInt());
    }
    m_filterLine->BuildFilterRow(lsumList);
    iCurrentPage = 1;
    setReasonRejectColumn();
}

bool TUniView::filterRowHasNode() const
{
    return m_filterLine->filterRowHasNode();
}

bool TUniView::bidTreeHasRows() const
{
    return cxDBTreeList1->model() && cxDBTreeList1->model()->rowCount() > 0;
}

QString TUniView::viewKindText() const
{
    return cbxView->currentText();
}

void TUniView::cbxViewPropertiesInitPopup()
{
    if (!m_session.inAddressDealStage() || m_session.iRole != 0)
        return;
    const QSignalBlocker blocker(cbxView);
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
    m_mainWindow.showConsigneesCommand(cbxNaprav->currentIndex() == 0 && bidTreeHasRows() && type4);
}

void TUniView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_session.inAddressDealStage()) {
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
    cxDBTreeList1->viewport()->update();
}

void TUniView::showGoodsOfDirection(const QString& direction, const QString& goodsName)
{
    cbxNaprav->setCurrentIndex(cbxNaprav->findText(direction));
    cbxView->setCurrentIndex(cbxView->findText(QStringLiteral("Все заявки")));
    m_filterLine->showInSecondCell(goodsName);
}

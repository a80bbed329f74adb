#include "bidloader/entryform/UUniForm.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/EntryRules.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/entryform/UniEditorsCombo.h"
#include "bidloader/entryform/UniEditorsCurrency.h"
#include "bidloader/entryform/UniEditorsDate.h"
#include "bidloader/entryform/UniEditorsPopup.h"
#include "bidloader/entryform/UniEditorsText.h"
#include "bidloader/entryform/UniTemplateReader.h"
#include "bidloader/entryform/frames/LotFrame.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/session/WindowContext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>

#include <stdexcept>

int iNodeCounter = 1;

TUniForm::TUniForm(const WindowContext& context, QWidget* parent)
    : QWidget(parent)
    , session_state(context.session)
    , main_window(context.mainWindow)
    , data_mod(context.data)
{
    buildView();
}

TUniForm::TUniForm(int bidType, int typeMarket, int editingRows, const WindowContext& context,
    const ConsigneeStore* consignees, QWidget* parent)
    : QWidget(parent)
    , bid_type(bidType)
    , type_market(typeMarket)
    , id_session(context.session.id_session)
    , editing(editingRows)
    , session_state(context.session)
    , consignee_store(consignees)
    , main_window(context.mainWindow)
    , data_mod(context.data)
{
    buildView();
    readAnalog();
    BuildColumnsFromTemplate();
    data_mod.GetDelivStr(sDelivery);
}

TUniForm::~TUniForm()
{
    // An editor still open commits as the table goes down with the form's children; by then the
    // form is no more, so its rules must not follow that edit.
    if (entry_rules)
        entry_rules->stopFollowingEdits();
    // The lots' records in the data module go with the form: they outlive no form that needs them.
    if (lot_rows && lot_rows->lotCount() > 0) {
        try {
            removeLotRecords(0, lot_rows->lotCount() - 1);
        } catch (const std::exception& e) {
            qWarning("The closed bid-entry form left its lots' records: %s", e.what());
        }
    }
}

void TUniForm::buildView()
{
    cxTreeList1 = new LotTreeView(this);
    cxTreeList1->setObjectName(QStringLiteral("cxTreeList1"));
    cxTreeList1->setFocusPolicy(Qt::StrongFocus);
    cxTreeList1->setUniformRowHeights(false);
    cxTreeList1->setWordWrap(true);
    cxTreeList1->setTextElideMode(Qt::ElideRight);
    cxTreeList1->setExpandsOnDoubleClick(false);
    cxTreeList1->setAllColumnsShowFocus(false);
    cxTreeList1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    cxTreeList1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cxTreeList1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cxTreeList1->setIndicatorSource([this](int lot) {
        const Indicator shown = lotIndicator(lot);
        return LotTreeView::IndicatorCell { shown.text, shown.numbered };
    });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &TUniForm::Timer1Timer);
    buildPopupMenu();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(cxTreeList1->indicator());
    layout->addWidget(cxTreeList1);
    createFrames();
}

void TUniForm::readAnalog()
{
    data_mod.GetNsiSimple(
        QStringLiteral("93"), QString::number(bid_type), QString(), QString::number(type_market));
    dataset::ClientDataSet& analog = *data_mod.cdsGetNsiSimple;
    vAnalog = QVariant();
    if (!analog.isEmpty()) {
        analog.first();
        vAnalog = analog.value(u"name");
    }
}

void TUniForm::BuildColumnsFromTemplate()
{
    data_mod.GetBidTemplateParams(bid_type, type_market);
    QList<UniColumnSpec> columns = readUniTemplate(*data_mod.cdsUniTemplate);
    lRecord.clear();
    for (const UniColumnSpec& column : columns)
        lRecord.append(column.record);
    typed_text_allowed.clear();
    for (const UniColumnSpec& column : columns)
        typed_text_allowed.append(column.readOnly);
    lot_rows = new LotRowsModel(std::move(columns), this);
    connect(lot_rows, &LotRowsModel::lotCountChanged, this, &TUniForm::reportLotCount);
    followLotRemovals();
    entry_rules = new EntryRules(*this, *lot_rows, session_state);
    cxTreeList1->setModel(lot_rows);
    applyColumns();
    followRows();
}

void TUniForm::applyColumns()
{
    const EntryCellRules& rules = *entry_rules;
    auto* combos = new UniComboDelegate(rules, *this, cxTreeList1);
    auto* texts = new UniTextDelegate(rules, cxTreeList1);
    auto* currencies = new UniCurrencyDelegate(rules, *this, cxTreeList1);
    auto* dates = new UniDateDelegate(rules, cxTreeList1);
    auto* popups = new UniPopupDelegate(*this, cxTreeList1);
    const bool sessionType4 = session_state.isSessionType4();
    QHeaderView* header = cxTreeList1->header();
    header->setMinimumSectionSize(0);
    for (const UniColumnSpec& column : lot_rows->columns()) {
        bool visible = column.visible;
        if (exactName(column.index) == QLatin1String("IS_TRADE_ANALOGUES") && vAnalog.isValid())
            visible = sessionType4;
        cxTreeList1->setColumnHidden(column.index, !visible);
        if (column.width)
            header->resizeSection(column.index, std::max(0, *column.width));
        QAbstractItemDelegate* delegate = nullptr;
        switch (column.kind) {
        case EditorKind::Combo:
        case EditorKind::CheckCombo: delegate = combos; break;
        case EditorKind::Text:
        case EditorKind::Mask:
        case EditorKind::Label:
        case EditorKind::Check:
        case EditorKind::Memo: delegate = texts; break;
        case EditorKind::Currency2:
        case EditorKind::Currency4:
        case EditorKind::Volume: delegate = currencies; break;
        case EditorKind::Date: delegate = dates; break;
        case EditorKind::DeliveryPeriod:
        case EditorKind::PaymentTerms: delegate = popups; break;
        case EditorKind::Default: break;
        }
        if (delegate)
            cxTreeList1->setItemDelegateForColumn(column.index, delegate);
    }
    const int check = columnIndex(u"CHECK");
    const bool multiSelect = check >= 0 && !cxTreeList1->isColumnHidden(check);
    cxTreeList1->setSelectionMode(
        multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QString TUniForm::exactName(int column) const
{
    const UniColumnSpec* described = columnSpec(column);
    return described ? described->name : QString();
}

void TUniForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reportLotCount();
    FormShow();
}

void TUniForm::reportLotCount()
{
    // Only the form on show speaks for the counter.
    if (lot_rows && isVisible())
        main_window.showBidsCount(lot_rows->lotCount());
}

bool TUniForm::hasRows() const
{
    const QAbstractItemModel* model = cxTreeList1->model();
    return model && model->rowCount() > 0;
}

bool TUniForm::hasFocusedRow() const
{
    return cxTreeList1->currentIndex().isValid();
}

QVariant TUniForm::focusedCell(int column) const
{
    const QModelIndex current = cxTreeList1->currentIndex();
    if (!current.isValid())
        return {};
    if (current.model() == lot_rows) {
        const UniCell value = lot_rows->cell(current, column);
        return value.hasValue() ? value.value() : QVariant();
    }
    return current.siblingAtColumn(column).data();
}

bool TUniForm::hasVisibleColumn() const
{
    const QAbstractItemModel* model = cxTreeList1->model();
    if (!model)
        return false;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (!cxTreeList1->isColumnHidden(column))
            return true;
    }
    return false;
}

void TUniForm::setColumnShown(const QString& name, bool shown)
{
    const QAbstractItemModel* model = cxTreeList1->model();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal, Qt::UserRole)
                .toString()
                .compare(name, Qt::CaseInsensitive)
            == 0)
            cxTreeList1->setColumnHidden(column, !shown);
    }
}

void TUniForm::SetFirmsBuyerColumn()
{
    // The buyer columns belong to the address-deal stage of goods group 5; the form on show is this one.
    const bool shown = session_state.inAddressDealStage() && bid_type == 5;
    for (const char* name : { "FIRM_BUYER", "CLIENT_BUYER", "FIRM_BRANCH_BUYER" })
        setColumnShown(QString::fromLatin1(name), shown);
}

void TUniForm::scheduleSendStateUpdate()
{
    Timer1->start();
}

bool TUniForm::sendStateUpdatePending() const
{
    return Timer1->isActive();
}

int TUniForm::columnIndex(QStringView name) const
{
    return lot_rows ? lot_rows->columnIndex(name) : -1;
}

int TUniForm::columnCount() const
{
    return lot_rows ? lot_rows->columnCount() : 0;
}

const UniColumnSpec* TUniForm::columnSpec(int column) const
{
    return lot_rows ? lot_rows->column(column) : nullptr;
}

const EntryCellRules& TUniForm::cellRules() const
{
    Q_ASSERT(entry_rules);
    return *entry_rules;
}

QList<int> TUniForm::visibleColumns() const
{
    QList<int> visible;
    for (int c = 0; c < columnCount(); ++c) {
        if (!cxTreeList1->isColumnHidden(c))
            visible.append(c);
    }
    return visible;
}

QModelIndex TUniForm::focusedRow() const
{
    const QModelIndex current = cxTreeList1->currentIndex();
    return current.isValid() && current.model() == lot_rows ? current.siblingAtColumn(0) : QModelIndex();
}

void TUniForm::focusRow(const QModelIndex& row)
{
    const QModelIndex current = cxTreeList1->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    cxTreeList1->setCurrentIndex(row.siblingAtColumn(column));
}

int TUniForm::addNodeCount()
{
    return iNodeCounter++;
}

QModelIndex TUniForm::addLot()
{
    if (!lot_rows)
        return {};
    const QModelIndex lot = lot_rows->addLot();
    const int lotKey = addNodeCount();
    setCell(lot, u"id_good", UniCell::of(lotKey));
    addLotRecords(lotKey);
    focusRow(lot);
    return lot;
}

QModelIndex TUniForm::addPosition(const QModelIndex& lot)
{
    if (!lot_rows)
        return {};
    const QModelIndex position = lot_rows->addPosition(lot_rows->lotOf(lot));
    cxTreeList1->expand(lot_rows->lotOf(lot));
    return position;
}

UniCell TUniForm::cell(const QModelIndex& row, int column) const
{
    if (!lot_rows || !row.isValid() || !lot_rows->column(column))
        return {};
    return lot_rows->cell(row, column);
}

void TUniForm::setCell(const QModelIndex& row, int column, const UniCell& value)
{
    if (lot_rows && row.isValid())
        lot_rows->setCell(row, column, value);
}

TUniForm::Indicator TUniForm::lotIndicator(int lot) const
{
    if (!lot_rows || lot < 0 || lot >= lot_rows->lotCount())
        return {};
    const QModelIndex row = lot_rows->index(lot, 0);
    return { QString::number(lot + 1), !cell(row, u"num_lot").isEmpty() };
}

/*
 * Assembles the bid-entry widget and hands its work to separate parts that share one row model and
 * one tree. The constructors run buildView first, because buildParts passes the tree on to the
 * parts; buildParts then makes the model, the parts in order of dependence and, with a template,
 * the columns. Without a template the model exists but is not set on the tree, so code that asks
 * the tree for its model must expect null. Lots leaving the model take their records along through
 * a signal, a step the destructor does by hand.
 */
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/EntryDictionaries.h"
#include "bidloader/entryform/EntryRules.h"
#include "bidloader/entryform/LotFrames.h"
#include "bidloader/entryform/LotMarks.h"
#include "bidloader/entryform/LotPrices.h"
#include "bidloader/entryform/LotRecords.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotSender.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/entryform/StoredLotLoader.h"
#include "bidloader/entryform/UniEditorsCombo.h"
#include "bidloader/entryform/UniEditorsCurrency.h"
#include "bidloader/entryform/UniEditorsDate.h"
#include "bidloader/entryform/UniEditorsPopup.h"
#include "bidloader/entryform/UniEditorsText.h"
#include "bidloader/entryform/UniTemplateReader.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/session/WindowContext.h"

#include <QHBoxLayout>
#include <QHeaderView>

#include <stdexcept>

TUniForm::TUniForm(const WindowContext& context, QWidget* parent)
    : QWidget(parent)
    , m_sessionState(context.session)
    , m_mainWindow(context.mainWindow)
    , m_dataMod(context.data)
{
    buildView();
    // No columns means no template: the parts are still made, so their accessors work, but there
    // are no rules and the tree gets no model.
    buildParts({}, QVariant(), QString(), 0, nullptr);
}

TUniForm::TUniForm(int bidType, int typeMarket, int editingRows, const WindowContext& context,
    const ConsigneeStore* consignees, QWidget* parent)
    : QWidget(parent)
    , bid_type(bidType)
    , id_session(context.session.id_session)
    , editing(editingRows)
    , m_sessionState(context.session)
    , m_mainWindow(context.mainWindow)
    , m_dataMod(context.data)
{
    buildView();
    const QVariant analog = EntryDictionaries::readAnalog(m_dataMod, bid_type, typeMarket);
    m_dataMod.GetBidTemplateParams(bid_type, typeMarket);
    // The template is read before any part exists. If this throws, ~TUniForm does not run, and the
    // QWidget base deletes the tree made by buildView.
    QList<UniColumnSpec> columns = readUniTemplate(*m_dataMod.cdsUniTemplate);
    QString deliveryConditions;
    m_dataMod.GetDelivStr(deliveryConditions);
    buildParts(std::move(columns), analog, deliveryConditions, typeMarket, consignees);
}

TUniForm::~TUniForm()
{
    // An editor still open commits as the table goes down; the form's rules must not follow that
    // edit, and the table goes before the parts its editors use.
    if (m_rules)
        m_rules->stopFollowingEdits();
    // This also cuts the rowsAboutToBeRemoved handler, so from here on nothing removes records by
    // itself and the block below has to.
    disconnect(m_rows, nullptr, this, nullptr);
    // The lots' records in the data module go with the form: they outlive no form that needs them.
    if (m_rows->lotCount() > 0) {
        // An exception leaving a destructor would end the program, so a failure here is only
        // logged and the teardown goes on.
        try {
            m_records->removeLots(0, m_rows->lotCount() - 1);
        } catch (const std::exception& e) {
            qWarning("The closed bid-entry form left its lots' records: %s", e.what());
        }
    }
    // Left to QWidget's own child cleanup, the tree would go only after the unique_ptr members,
    // and its delegates hold references to the dictionaries and frames.
    delete cxTreeList1;
}

void TUniForm::buildView()
{
    cxTreeList1 = new LotTreeView(this);
    cxTreeList1->setObjectName(QStringLiteral("cxTreeList1"));
    cxTreeList1->setFocusPolicy(Qt::StrongFocus);
    // Captions and cells wrap, so rows differ in height; uniform heights would give every row the
    // height of the first.
    cxTreeList1->setUniformRowHeights(false);
    cxTreeList1->setWordWrap(true);
    cxTreeList1->setTextElideMode(Qt::ElideRight);
    cxTreeList1->setExpandsOnDoubleClick(false);
    cxTreeList1->setAllColumnsShowFocus(false);
    cxTreeList1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    cxTreeList1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cxTreeList1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The source is asked when the strip needs a lot's number, not now: m_rows is still null here
    // and is set in buildParts.
    cxTreeList1->setIndicatorSource([this](int lot) {
        const Indicator shown = lotIndicator(lot);
        return LotTreeView::IndicatorCell { shown.text, shown.numbered };
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // No gap or margin, so that the strip touches the tree and both start at the same height.
    layout->setSpacing(0);
    layout->addWidget(cxTreeList1->indicator());
    layout->addWidget(cxTreeList1);
}

void TUniForm::buildParts(QList<UniColumnSpec> columns, const QVariant& analog,
    const QString& deliveryConditions, int typeMarket, const ConsigneeStore* consignees)
{
    // Both this flag and lRecord must be taken from the columns before they are moved into the
    // model below.
    m_hasTemplate = !columns.isEmpty();
    for (const UniColumnSpec& column : columns)
        lRecord.append(column.record);
    m_rows = new LotRowsModel(std::move(columns), this);
    QWidget& owner = *this;
    LotTreeView& view = *cxTreeList1;
    m_records = std::make_unique<LotRecords>(*m_rows, m_dataMod);
    // The order of creation follows the references: the dictionaries need the sender, the
    // stored-lot loader needs the records and prices, the rules need the dictionaries and prices,
    // and the frames come last because they take the rules.
    m_sender = std::make_unique<LotSender>(owner, *m_rows, view, *m_records, m_sessionState, consignees,
        m_mainWindow, m_dataMod, bid_type, typeMarket);
    m_dictionaries = std::make_unique<EntryDictionaries>(owner, *m_rows, view, *m_sender, m_sessionState,
        m_mainWindow, m_dataMod, bid_type, analog, deliveryConditions);
    m_prices = std::make_unique<LotPrices>(owner, *m_rows, view, m_sessionState, m_dataMod, bid_type);
    m_storedLots = std::make_unique<StoredLotLoader>(
        owner, *m_rows, view, *m_records, *m_prices, m_sessionState, m_mainWindow, m_dataMod);
    m_marks = new LotMarks(owner, *m_rows, view, m_mainWindow);
    // Whatever takes a lot out of the table takes its records with it.
    connect(m_rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex& parent, int first, int last) {
            // A valid parent means positions are leaving, and their lot keeps its records. The
            // signal comes before the removal, so first and last still number the lots as the
            // model holds them.
            if (!parent.isValid())
                m_records->removeLots(first, last);
        });
    if (m_hasTemplate)
        m_rules = new EntryRules(*m_rows, *m_dictionaries, *m_prices, view, m_sessionState, this);
    // m_rules is null here for a form without a template.
    m_frames = std::make_unique<LotFrames>(
        owner, *m_rows, *m_records, *m_prices, m_rules, m_sessionState, m_dataMod);
    if (!m_hasTemplate)
        return;
    connect(m_rows, &LotRowsModel::lotCountChanged, this, &TUniForm::reportLotCount);
    connect(m_rows, &LotRowsModel::checkToggled, this, &TUniForm::CheckBoxChange);
    // The model has to be set before applyColumns: setting it shows every column again, and the
    // header has no sections to hide or size until then.
    cxTreeList1->setModel(m_rows);
    applyColumns();
    followRows();
}

// Gives each column its visibility, width and editor. One delegate of each family serves all
// columns of its kinds, so a delegate must tell columns apart by the index it is given.
void TUniForm::applyColumns()
{
    const EntryCellRules& rules = *m_rules;
    auto* combos = new UniComboDelegate(rules, *m_dictionaries, cxTreeList1);
    auto* texts = new UniTextDelegate(rules, cxTreeList1);
    auto* currencies = new UniCurrencyDelegate(rules, *m_frames, cxTreeList1);
    auto* dates = new UniDateDelegate(rules, cxTreeList1);
    auto* popups = new UniPopupDelegate(*m_frames, cxTreeList1);
    const bool sessionType4 = m_sessionState.isSessionType4();
    QHeaderView* header = cxTreeList1->header();
    // Lets a section be as narrow as the template asks, down to zero, instead of stopping at the
    // style's minimum.
    header->setMinimumSectionSize(0);
    for (const UniColumnSpec& column : m_rows->columns()) {
        bool visible = column.visible;
        // When an analogue value was read, the session type alone decides about this column and
        // the template's flag is ignored; without one the flag stands.
        if (column.name == QLatin1String("IS_TRADE_ANALOGUES") && m_dictionaries->analog().isValid())
            visible = sessionType4;
        cxTreeList1->setColumnHidden(column.index, !visible);
        // A column without a width keeps the header's default size; a negative width, say -5,
        // becomes 0, as resizeSection needs a size of zero or more.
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
        // The column keeps the tree's general delegate.
        case EditorKind::Default: break;
        }
        if (delegate)
            cxTreeList1->setItemDelegateForColumn(column.index, delegate);
    }
    // Asked after the loop, which settles what is hidden. Several rows can be selected only while
    // the template shows the CHECK column; if it is absent the index is -1 and selection stays
    // single.
    const int check = columnIndex(u"CHECK");
    const bool multiSelect = check >= 0 && !cxTreeList1->isColumnHidden(check);
    cxTreeList1->setSelectionMode(
        multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TUniForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Changes of the count while the form was hidden were not reported, so the counter is brought
    // up to date at every show.
    reportLotCount();
    FormShow();
}

void TUniForm::reportLotCount()
{
    // Only the form on show speaks for the counter.
    if (m_hasTemplate && isVisible())
        m_mainWindow.showBidsCount(m_rows->lotCount());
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
    // The form's own rows are read as cells, and a cell without a value gives an invalid QVariant.
    // An index of another model is answered with its display data.
    if (current.model() == m_rows) {
        const UniCell value = m_rows->cell(current, column);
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
    // The names are matched against the header's UserRole data, not the caption. The loop does not
    // stop at a match, so columns sharing a name change together; an unknown name changes nothing.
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
    const bool shown = m_sessionState.inAddressDealStage() && bid_type == 5;
    // This overrides the visibility set by applyColumns in both directions. A template lacking one
    // of these columns is no error.
    for (const char* name : { "FIRM_BUYER", "CLIENT_BUYER", "FIRM_BRANCH_BUYER" })
        setColumnShown(QString::fromLatin1(name), shown);
}

int TUniForm::columnIndex(QStringView name) const
{
    return m_rows->columnIndex(name);
}

int TUniForm::columnCount() const
{
    return m_rows->columnCount();
}

EntryRules& TUniForm::rules() const
{
    // Q_ASSERT is compiled out of builds with QT_NO_DEBUG, where a form without a template would
    // dereference null here; a caller can test model() first.
    Q_ASSERT(m_rules);
    return *m_rules;
}

QModelIndex TUniForm::focusedRow() const
{
    return m_rows->rowOf(cxTreeList1->currentIndex());
}

QModelIndex TUniForm::addLot()
{
    if (!m_hasTemplate)
        return {};
    // The lot is made through the records, not directly in the model, so that row and
    // payment-terms record come into being together.
    const QModelIndex lot = m_records->addLot();
    cxTreeList1->focusRow(lot);
    return lot;
}

QModelIndex TUniForm::addPosition(const QModelIndex& lot)
{
    if (!m_hasTemplate)
        return {};
    // Unlike addLot, this does not call focusRow; a caller wanting the new position focused has to
    // do so with the returned index.
    const QModelIndex position = m_rows->addPosition(m_rows->lotOf(lot));
    cxTreeList1->expand(m_rows->lotOf(lot));
    return position;
}

UniCell TUniForm::cell(const QModelIndex& row, int column) const
{
    return m_rows->cell(row, column);
}

void TUniForm::setCell(const QModelIndex& row, int column, const UniCell& value)
{
    m_rows->setCell(row, column, value);
}

TUniForm::Indicator TUniForm::lotIndicator(int lot) const
{
    // A row number outside the lots, such as one asked for while the table is empty, gives a
    // blank, unnumbered indicator.
    if (lot < 0 || lot >= m_rows->lotCount())
        return {};
    const QModelIndex row = m_rows->index(lot, 0);
    // Lot 0 shows "1". It counts as numbered once its num_lot cell is no longer empty.
    return { QString::number(lot + 1), !cell(row, u"num_lot").isEmpty() };
}

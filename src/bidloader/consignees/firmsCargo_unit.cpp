/*
 * Runs the modal window in which the user puts together one lot's list of consignees. ShowForLot
 * loads the lists, showLot fills the widgets, and the buttons then change m_chosen through
 * m_chosenModel, whose signals refresh the footer. m_chosen is a working copy: it returns to the
 * store once BtnSaveCargoClick has found nothing to object to and accept has ended exec. The
 * default boxes work differently, as their changes go to the store at once and a cancel does not
 * undo them.
 */
#include "bidloader/consignees/firmsCargo_unit.h"

#include "bidloader/look/NoDataLabel.h"
#include "bidloader/look/WrappingHeaderView.h"

#include "bidloader/consignees/CargoRules.h"
#include "bidloader/consignees/ChosenCargoDelegate.h"
#include "bidloader/consignees/ChosenCargoModel.h"
#include "bidloader/consignees/ConsigneeLists.h"
#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/consignees/ConsigneeWorkbooks.h"
#include "bidloader/filterwindows/FilterLine.h"
#include "bidloader/filterwindows/GridFilterRow.h"
#include "bidloader/look/OverrideCursor.h"
#include "bidloader/rowfilter/RowFilterProxy.h"
#include "platform/Error.h"
#include "platform/gui/MessageBox.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Together with the splitter's ban on collapsing, this keeps both sides in view however far the
// splitter is dragged.
constexpr int kSideMinimumWidth = 200;

QLabel* sideHeader(const QString& text, QWidget* parent)
{
    auto* header = new QLabel(text, parent);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    return header;
}

QToolButton* pictureButton(const char* name, QStyle::StandardPixmap icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    return button;
}

QPushButton* textButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in a grid
    // or a box could then set one off.
    button->setAutoDefault(false);
    return button;
}

QTableView* gridView(const char* name, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// The columns as wide as their captions and cells; the name takes the room left.
void fitColumns(QTableView* view, int nameColumn)
{
    QHeaderView* header = view->horizontalHeader();
    header->setStretchLastSection(false);
    // The mode for all sections is set before the name column's own, because this call would
    // overwrite it. The last section's stretch is off so that the spare width goes to the name.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
}

} // namespace

TfirmsCargo::TfirmsCargo(ConsigneeStore& store, Tdata_Mod& data, const SessionState& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_store(store)
    , m_data(data)
    , m_session(session)
{
    setObjectName(QStringLiteral("firmsCargo"));
    setWindowTitle(QStringLiteral("Грузополучатели"));
    resize(1052, 561);
    setMinimumSize(897, 561);
    FormCreate();
}

TfirmsCargo::~TfirmsCargo() = default;

void TfirmsCargo::FormCreate()
{
    // The sides and the button bar come first: building them creates the widgets and models that
    // the connections below use.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("cxSplitter1"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildAvailableSide());
    splitter->addWidget(buildChosenSide());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buildButtons());

    connect(btnAddCargo, &QToolButton::clicked, this, &TfirmsCargo::btnAddCargoClick);
    connect(btnAddAllCargo, &QToolButton::clicked, this, &TfirmsCargo::btnAddAllCargoClick);
    connect(btnDelCargo, &QToolButton::clicked, this, &TfirmsCargo::btnDelCargoClick);
    connect(btnDelAllCargo, &QToolButton::clicked, this, &TfirmsCargo::btnDelAllCargoClick);
    // The slot takes no index. The double click has already made its row current, and AddCargoItem
    // reads the current row.
    connect(m_availableGrid, &QTableView::doubleClicked, this, &TfirmsCargo::btnAddCargoClick);
    connect(BtnSaveCargo, &QPushButton::clicked, this, &TfirmsCargo::BtnSaveCargoClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfirmsCargo::BtnCancelClick);
    connect(BtnSaveExcel, &QPushButton::clicked, this, &TfirmsCargo::BtnSaveExcelClick);
    connect(BtnLoadExcel, &QPushButton::clicked, this, &TfirmsCargo::BtnLoadExcelClick);
    // The event filter is there for the Delete key, which eventFilter turns into an empty box.
    for (QComboBox* box : { cbbDefaultFinance, cbbDefaultDoc }) {
        connect(box, &QComboBox::currentIndexChanged, this, &TfirmsCargo::defaultsChanged);
        box->installEventFilter(this);
    }
    // The footer follows the model's signals, so code that changes m_chosen without going through
    // the model leaves the sum, the count and the empty-list label stale.
    connect(m_chosenModel, &QAbstractItemModel::modelReset, this, &TfirmsCargo::updateFooter);
    connect(m_chosenModel, &QAbstractItemModel::rowsInserted, this, &TfirmsCargo::updateFooter);
    connect(m_chosenModel, &QAbstractItemModel::rowsRemoved, this, &TfirmsCargo::updateFooter);
    connect(m_chosenModel, &QAbstractItemModel::dataChanged, this, &TfirmsCargo::updateFooter);
    // Leaves both Excel buttons disabled until setWorkbooks is given an object. It needs the
    // buttons to exist, just as updateFooter needs the labels.
    setWorkbooks(nullptr);
    updateFooter();
}

QWidget* TfirmsCargo::buildAvailableSide()
{
    auto* side = new QWidget(this);
    side->setMinimumWidth(kSideMinimumWidth);
    // Row n of this model stands for m_available[n]. AddCargoItem relies on that, so sorting and
    // filtering belong in the proxy and not here.
    m_availableModel = new QStandardItemModel(0, 2, this);
    m_availableModel->setHorizontalHeaderLabels(
        { QStringLiteral("Наименование грузополучателя"), QStringLiteral("Регистрационный номер") });
    m_availableFilter = new rowfilter::RowFilterProxy(this);
    m_availableFilter->setSourceModel(m_availableModel);
    m_availableFilter->setFilterColumns(rowfilter::headerColumns(
        *m_availableModel, { { QStringLiteral("CLIENT_NAME") }, { QStringLiteral("REG_NUMBER") } }));
    m_availableGrid = gridView("cxGrid2DBTableView1", side);
    m_availableGrid->setModel(m_availableFilter);
    // A double click in this grid adds the consignee, so it must not open an editor.
    m_availableGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumns(m_availableGrid, 0);

    btnAddCargo = pictureButton("btnAddCargo", QStyle::SP_ArrowRight, side);
    btnAddAllCargo = pictureButton("btnAddAllCargo", QStyle::SP_MediaSeekForward, side);
    btnDelCargo = pictureButton("btnDelCargo", QStyle::SP_ArrowLeft, side);
    btnDelAllCargo = pictureButton("btnDelAllCargo", QStyle::SP_MediaSeekBackward, side);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QToolButton* button : { btnAddCargo, btnAddAllCargo, btnDelCargo, btnDelAllCargo })
        buttons->addWidget(button);
    buttons->addStretch(1);

    auto* grid = new QVBoxLayout;
    grid->addWidget(sideHeader(QStringLiteral("Доступные грузополучатели"), side));
    // This GridFilterRow comes from filterwindows and works with the grid's header and a
    // RowFilterProxy.
    grid->addWidget(new GridFilterRow(*m_availableGrid, *m_availableGrid->horizontalHeader(),
        *m_availableFilter, QStringLiteral("availableFilter"), side));
    grid->addWidget(m_availableGrid, 1);
    grid->addWidget(new FilterLine(*m_availableFilter, QStringLiteral("availableFilterLine"), side));
    auto* layout = new QHBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    return side;
}

QWidget* TfirmsCargo::buildChosenSide()
{
    auto* side = new QWidget(this);
    side->setMinimumWidth(kSideMinimumWidth);

    auto* defaults = new QGroupBox(QStringLiteral("Значения по умолчанию"), side);
    defaults->setObjectName(QStringLiteral("defaultsGroup"));
    cbbDefaultFinance = new QComboBox(defaults);
    cbbDefaultFinance->setObjectName(QStringLiteral("cbbDefaultFinance"));
    cbbDefaultFinance->addItems(ConsigneeDefaults::financeItems());
    cbbDefaultDoc = new QComboBox(defaults);
    cbbDefaultDoc->setObjectName(QStringLiteral("cbbDefaultDoc"));
    // The position of a kind matters, because defaultsChanged keeps the box's index and not the
    // kind's code or text.
    for (const ContractKind& kind : contractKinds())
        cbbDefaultDoc->addItem(kind.text);
    auto* defaultsLayout = new QFormLayout(defaults);
    defaultsLayout->addRow(QStringLiteral("Источник финансирования"), cbbDefaultFinance);
    defaultsLayout->addRow(QStringLiteral("Вид договора"), cbbDefaultDoc);

    // The model works on m_chosen itself, not on a copy: after an append the new record is found
    // at m_chosen.size() - 1, which addAvailable counts on.
    m_chosenModel = new ChosenCargoModel(m_chosen, this);
    m_chosenFilter = new rowfilter::RowFilterProxy(this);
    m_chosenFilter->setSourceModel(m_chosenModel);
    m_chosenFilter->setFilterColumns(
        rowfilter::headerColumns(*m_chosenModel, ChosenCargoModel::filterKeys()));
    cxGrid1DBTableView1 = gridView("cxGrid1DBTableView1", side);
    cxGrid1DBTableView1->setModel(m_chosenFilter);
    cxGrid1DBTableView1->setItemDelegate(new ChosenCargoDelegate(cxGrid1DBTableView1));
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    cxGrid1DBTableView1->setColumnHidden(ChosenCargoModel::IdFirm, true);
    cxGrid1DBTableView1->setColumnHidden(ChosenCargoModel::IdGood, true);
    // Six columns share the width; a caption longer than its column wraps over more lines.
    cxGrid1DBTableView1->setHorizontalHeader(new WrappingHeaderView(cxGrid1DBTableView1));
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(false);
    cxGrid1DBTableView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    // Shown and hidden by updateFooter, so it has to exist before the first call.
    m_noDataLabel = addNoDataLabel(cxGrid1DBTableView1);

    m_cargoSumLabel = new QLabel(side);
    m_cargoSumLabel->setObjectName(QStringLiteral("cargoSumLabel"));
    m_cargoCountLabel = new QLabel(side);
    m_cargoCountLabel->setObjectName(QStringLiteral("cargoCountLabel"));
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(m_cargoSumLabel);
    footer->addSpacing(24);
    footer->addWidget(m_cargoCountLabel);

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sideHeader(QStringLiteral("Выбранные грузополучатели"), side));
    layout->addWidget(defaults);
    // The filter row is handed the header object itself, so the header must have been replaced
    // before this point; a table view deletes its former header when it gets a new one.
    layout->addWidget(new GridFilterRow(*cxGrid1DBTableView1, *cxGrid1DBTableView1->horizontalHeader(),
        *m_chosenFilter, QStringLiteral("chosenFilter"), side));
    layout->addWidget(cxGrid1DBTableView1, 1);
    layout->addLayout(footer);
    layout->addWidget(new FilterLine(*m_chosenFilter, QStringLiteral("chosenFilterLine"), side));
    return side;
}

QWidget* TfirmsCargo::buildButtons()
{
    auto* bar = new QWidget(this);
    BtnSaveExcel = textButton("BtnSaveExcel", QStringLiteral("Сохранить в Excel"), bar);
    BtnLoadExcel = textButton("BtnLoadExcel", QStringLiteral("Загрузить из Excel"), bar);
    BtnSaveCargo = textButton("BtnSaveCargo", QStringLiteral("Сохранить"), bar);
    BtnCancel = textButton("BtnCancel", QStringLiteral("Отмена"), bar);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BtnSaveExcel);
    layout->addWidget(BtnLoadExcel);
    layout->addStretch(1);
    layout->addWidget(BtnSaveCargo);
    layout->addWidget(BtnCancel);
    return bar;
}

// Null switches the Excel buttons off. The window does not delete the object, so it must stay
// alive as long as the buttons can be pressed.
void TfirmsCargo::setWorkbooks(ConsigneeWorkbooks* rules)
{
    m_workbooks = rules;
    BtnSaveExcel->setEnabled(m_workbooks != nullptr);
    BtnLoadExcel->setEnabled(m_workbooks != nullptr);
}

std::optional<QList<CargoRecord>> TfirmsCargo::ShowForLot(
    int localId, const QString& unit, const QString& sessionDate)
{
    // Both lists are loaded before the lot's identifier and unit are taken over, so an error
    // raised here leaves those and the store unchanged.
    m_available = loadAvailableConsignees(m_data, m_session, sessionDate);
    m_finance = financeSources(m_data);
    P_ID_GOOD_CARGO = localId;
    P_ED_IZM = unit;
    // Comes before showLot, so that the working copy it takes already carries the unit. This goes
    // straight to the store and remains after a cancel.
    m_store.setLotUnit(localId, unit);
    showLot();
    // No value tells the caller that the window was left without saving; the store then keeps the
    // consignees it had.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    m_store.replaceLot(P_ID_GOOD_CARGO, m_chosen);
    return m_chosen;
}

void TfirmsCargo::showLot()
{
    // Rebuilt in the order of m_available, which keeps the row numbers of the two equal.
    m_availableModel->removeRows(0, m_availableModel->rowCount());
    for (const AvailableConsignee& consignee : std::as_const(m_available)) {
        auto* name = new QStandardItem(consignee.CLIENT_NAME);
        name->setEditable(false);
        auto* regNumber = new QStandardItem(consignee.REG_NUMBER);
        regNumber->setEditable(false);
        m_availableModel->appendRow({ name, regNumber });
    }
    // With no rows the index is invalid, the grid has no current row and the add button does
    // nothing.
    m_availableGrid->setCurrentIndex(m_availableFilter->index(0, 0));

    const ConsigneeDefaults& defaults = m_store.defaults();
    {
        // Unblocked, the first setCurrentIndex would run defaultsChanged, which writes both boxes
        // to the store. With stored defaults 2 and 1 and both boxes at 0, the contract default
        // would become 0 before the second line reads it, since defaults refers to the store's own
        // object.
        const QSignalBlocker financeBlock(cbbDefaultFinance);
        const QSignalBlocker docBlock(cbbDefaultDoc);
        cbbDefaultFinance->setCurrentIndex(defaults.finance);
        cbbDefaultDoc->setCurrentIndex(defaults.contract);
    }

    m_chosenModel->setFinanceSources(m_finance);
    // The model cannot notice this assignment, so reload has to follow before its rows are used.
    m_chosen = m_store.lot(P_ID_GOOD_CARGO);
    m_chosenModel->reload();
    cxGrid1DBTableView1->setCurrentIndex(m_chosenFilter->index(0, ChosenCargoModel::NameFirm));
}

void TfirmsCargo::updateFooter()
{
    // The whole list is counted, including rows the filter hides, and an unset volume adds 0:
    // volumes of 1.5, unset and 2 give the sum 3.5 and the count 3.
    double sum = 0;
    for (const CargoRecord& consignee : std::as_const(m_chosen))
        sum += consignee.CARGO_VALUE.value_or(0);
    m_cargoSumLabel->setText(ChosenCargoModel::volumeText(sum));
    m_cargoCountLabel->setText(QString::number(m_chosen.size()));
    m_noDataLabel->setVisible(m_chosen.isEmpty());
}

void TfirmsCargo::defaultsChanged()
{
    // Starts from a copy of the stored defaults, so that fields without a box here keep their
    // values. An emptied box is stored as index -1.
    ConsigneeDefaults defaults = m_store.defaults();
    defaults.finance = cbbDefaultFinance->currentIndex();
    defaults.contract = cbbDefaultDoc->currentIndex();
    m_store.setDefaults(defaults);
}

bool TfirmsCargo::eventFilter(QObject* watched, QEvent* event)
{
    // The Delete key empties a default box.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Setting index -1 raises currentIndexChanged, through which defaultsChanged stores the
        // empty default. Returning true keeps the key from the box itself.
        if (auto* box = qobject_cast<QComboBox*>(watched)) {
            box->setCurrentIndex(-1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfirmsCargo::AddCargoItem(bool ShowWarnings)
{
    // The current row is counted in the filtered view and must be mapped back before it can index
    // m_available. If row 0 on show is row 4 of the source, consignee 4 is added.
    const QModelIndex current = m_availableFilter->mapToSource(m_availableGrid->currentIndex());
    if (current.isValid())
        addAvailable(current.row(), ShowWarnings);
}

void TfirmsCargo::addAvailable(int row, bool showWarnings)
{
    if (row < 0 || row >= m_available.size())
        return;
    const AvailableConsignee& consignee = m_available.at(row);
    // Keeps a firm from being on the lot's list twice. The message is for a single add.
    if (containsFirm(m_chosen, consignee.ID_FIRM_CLIENT)) {
        if (showWarnings)
            platform::MessageBox::show(this, QStringLiteral("Грузополучатель уже добавлен!"));
        return;
    }
    // The defaults are read at this moment, so changing a default box later does not alter
    // consignees already added.
    m_chosenModel->append(chosenFromAvailable(consignee, P_ID_GOOD_CARGO, P_ED_IZM, m_store.defaults()));
    const QModelIndex added = m_chosenModel->index(int(m_chosen.size()) - 1, ChosenCargoModel::NameFirm);
    // If the chosen grid's filter hides the new row, the mapped index is invalid and no row
    // becomes current, though the consignee is on the list.
    cxGrid1DBTableView1->setCurrentIndex(m_chosenFilter->mapFromSource(added));
}

void TfirmsCargo::btnAddCargoClick()
{
    AddCargoItem(true);
}

void TfirmsCargo::btnAddAllCargoClick()
{
    // Firms already chosen are skipped silently below; with warnings on, each of them would stop
    // the loop with a message box.
    const OverrideCursor wait(Qt::WaitCursor);
    // Every consignee the exchange offers, whatever the filter row keeps on show.
    for (int row = 0; row < m_available.size(); ++row)
        addAvailable(row, false);
}

void TfirmsCargo::btnDelCargoClick()
{
    // Mapped back to the model's row, as a position in the filtered grid may belong to another
    // consignee.
    const QModelIndex current = m_chosenFilter->mapToSource(cxGrid1DBTableView1->currentIndex());
    if (current.isValid())
        m_chosenModel->removeAt(current.row());
}

void TfirmsCargo::btnDelAllCargoClick()
{
    const OverrideCursor wait(Qt::WaitCursor);
    // Goes to the model behind the filter, which knows nothing of the rows on show. The store
    // still holds its list until the window is saved.
    m_chosenModel->removeAll();
}

void TfirmsCargo::BtnSaveCargoClick()
{
    // A cell still being edited counts as typed: leaving it commits the edit.
    const QModelIndex current = cxGrid1DBTableView1->currentIndex();
    cxGrid1DBTableView1->setCurrentIndex({});
    cxGrid1DBTableView1->setCurrentIndex(current);
    // Checked after the edit is committed, or the old value of the open cell would be judged. A
    // message keeps the window open for the list to be corrected.
    const QString message = CheckSelectedCargo(m_chosen);
    if (!message.isEmpty()) {
        platform::MessageBox::show(this, message);
        return;
    }
    // Ends exec in ShowForLot, which then writes the list to the store.
    accept();
}

// The working copy is not written back, and the next showLot replaces it.
void TfirmsCargo::BtnCancelClick()
{
    reject();
}

void TfirmsCargo::BtnSaveExcelClick()
{
    if (!m_workbooks)
        return;
    // The lot holds references to the window's lists and is meant for this call alone. The last
    // two values are the add function and the defaults, left empty because an export adds nothing;
    // calling the empty function would throw.
    const CargoWorkbookLot lot { P_ID_GOOD_CARGO, P_ED_IZM, m_chosen, m_available, m_finance, {}, {} };
    // Qt does not support exceptions leaving a slot, so errors are caught here and shown.
    try {
        if (m_workbooks->saveToWorkbook(this, lot))
            cxGrid1DBTableView1->setCurrentIndex(m_chosenFilter->index(0, ChosenCargoModel::NameFirm));
    } catch (const std::exception& error) {
        platform::MessageBox::showError(platform::messageOf(error));
    }
}

void TfirmsCargo::BtnLoadExcelClick()
{
    if (!m_workbooks)
        return;
    // Rows go in through the model, so the grid and footer follow while the import runs, and
    // lot.chosen, a reference to m_chosen, grows with them. This path skips addAvailable and its
    // check for a firm already chosen; the list of chosen firms is passed along for the import to
    // compare with.
    const CargoWorkbookLot lot { P_ID_GOOD_CARGO, P_ED_IZM, m_chosen, m_available, m_finance,
        [this](const CargoRecord& consignee) { m_chosenModel->append(consignee); }, m_store.defaults() };
    // Consignees added before a failure stay on the list.
    try {
        m_workbooks->loadFromWorkbook(this, lot);
    } catch (const std::exception& error) {
        platform::MessageBox::showError(platform::messageOf(error));
    }
}

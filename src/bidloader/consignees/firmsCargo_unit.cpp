#include "bidloader/consignees/firmsCargo_unit.h"

#include "bidloader/look/NoDataLabel.h"
#include "bidloader/look/WrappingHeaderView.h"

#include "bidloader/consignees/CargoRules.h"
#include "bidloader/consignees/ChosenCargoDelegate.h"
#include "bidloader/consignees/ChosenCargoModel.h"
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
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
}

} // namespace

TfirmsCargo::TfirmsCargo(ConsigneeStore& store, Tdata_Mod& data, const SessionState& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , cargo_store(store)
    , data_mod(data)
    , session_state(session)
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
    connect(cxGrid2DBTableView1, &QTableView::doubleClicked, this, &TfirmsCargo::btnAddCargoClick);
    connect(BtnSaveCargo, &QPushButton::clicked, this, &TfirmsCargo::BtnSaveCargoClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfirmsCargo::BtnCancelClick);
    connect(BtnSaveExcel, &QPushButton::clicked, this, &TfirmsCargo::BtnSaveExcelClick);
    connect(BtnLoadExcel, &QPushButton::clicked, this, &TfirmsCargo::BtnLoadExcelClick);
    for (QComboBox* box : { cbbDefaultFinance, cbbDefaultDoc }) {
        connect(box, &QComboBox::currentIndexChanged, this, &TfirmsCargo::defaultsChanged);
        box->installEventFilter(this);
    }
    connect(chosen_model, &QAbstractItemModel::modelReset, this, &TfirmsCargo::updateFooter);
    connect(chosen_model, &QAbstractItemModel::rowsInserted, this, &TfirmsCargo::updateFooter);
    connect(chosen_model, &QAbstractItemModel::rowsRemoved, this, &TfirmsCargo::updateFooter);
    connect(chosen_model, &QAbstractItemModel::dataChanged, this, &TfirmsCargo::updateFooter);
    setWorkbooks(nullptr);
    updateFooter();
}

QWidget* TfirmsCargo::buildAvailableSide()
{
    auto* side = new QWidget(this);
    side->setMinimumWidth(kSideMinimumWidth);
    available_model = new QStandardItemModel(0, 2, this);
    available_model->setHorizontalHeaderLabels(
        { QStringLiteral("Наименование грузополучателя"), QStringLiteral("Регистрационный номер") });
    available_filter = new rowfilter::RowFilterProxy(this);
    available_filter->setSourceModel(available_model);
    available_filter->setFilterColumns(rowfilter::headerColumns(
        *available_model, { { QStringLiteral("CLIENT_NAME") }, { QStringLiteral("REG_NUMBER") } }));
    cxGrid2DBTableView1 = gridView("cxGrid2DBTableView1", side);
    cxGrid2DBTableView1->setModel(available_filter);
    cxGrid2DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumns(cxGrid2DBTableView1, 0);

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
    grid->addWidget(new GridFilterRow(*cxGrid2DBTableView1, *cxGrid2DBTableView1->horizontalHeader(),
        *available_filter, QStringLiteral("availableFilter"), side));
    grid->addWidget(cxGrid2DBTableView1, 1);
    grid->addWidget(new FilterLine(*available_filter, QStringLiteral("availableFilterLine"), side));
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
    for (const ContractKind& kind : contractKinds())
        cbbDefaultDoc->addItem(kind.text);
    auto* defaultsLayout = new QFormLayout(defaults);
    defaultsLayout->addRow(QStringLiteral("Источник финансирования"), cbbDefaultFinance);
    defaultsLayout->addRow(QStringLiteral("Вид договора"), cbbDefaultDoc);

    chosen_model = new ChosenCargoModel(chosen, this);
    chosen_filter = new rowfilter::RowFilterProxy(this);
    chosen_filter->setSourceModel(chosen_model);
    chosen_filter->setFilterColumns(rowfilter::headerColumns(*chosen_model, ChosenCargoModel::filterKeys()));
    cxGrid1DBTableView1 = gridView("cxGrid1DBTableView1", side);
    cxGrid1DBTableView1->setModel(chosen_filter);
    cxGrid1DBTableView1->setItemDelegate(new ChosenCargoDelegate(cxGrid1DBTableView1));
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    cxGrid1DBTableView1->setColumnHidden(ChosenCargoModel::IdFirm, true);
    cxGrid1DBTableView1->setColumnHidden(ChosenCargoModel::IdGood, true);
    // Six columns share the width; a caption longer than its column wraps over more lines.
    cxGrid1DBTableView1->setHorizontalHeader(new WrappingHeaderView(cxGrid1DBTableView1));
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(false);
    cxGrid1DBTableView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    noDataLabel = addNoDataLabel(cxGrid1DBTableView1);

    cargoSumLabel = new QLabel(side);
    cargoSumLabel->setObjectName(QStringLiteral("cargoSumLabel"));
    cargoCountLabel = new QLabel(side);
    cargoCountLabel->setObjectName(QStringLiteral("cargoCountLabel"));
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(cargoSumLabel);
    footer->addSpacing(24);
    footer->addWidget(cargoCountLabel);

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sideHeader(QStringLiteral("Выбранные грузополучатели"), side));
    layout->addWidget(defaults);
    layout->addWidget(new GridFilterRow(*cxGrid1DBTableView1, *cxGrid1DBTableView1->horizontalHeader(),
        *chosen_filter, QStringLiteral("chosenFilter"), side));
    layout->addWidget(cxGrid1DBTableView1, 1);
    layout->addLayout(footer);
    layout->addWidget(new FilterLine(*chosen_filter, QStringLiteral("chosenFilterLine"), side));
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

void TfirmsCargo::setWorkbooks(ConsigneeWorkbooks* rules)
{
    workbooks = rules;
    BtnSaveExcel->setEnabled(workbooks != nullptr);
    BtnLoadExcel->setEnabled(workbooks != nullptr);
}

std::optional<QList<CargoRecord>> TfirmsCargo::ShowForLot(
    int localId, const QString& unit, const QString& sessionDate)
{
    available = loadAvailableConsignees(data_mod, session_state, sessionDate);
    finance = financeSources(data_mod);
    P_ID_GOOD_CARGO = localId;
    P_ED_IZM = unit;
    cargo_store.setLotUnit(localId, unit);
    showLot();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    cargo_store.replaceLot(P_ID_GOOD_CARGO, chosen);
    return chosen;
}

void TfirmsCargo::showLot()
{
    available_model->removeRows(0, available_model->rowCount());
    for (const AvailableConsignee& consignee : std::as_const(available)) {
        auto* name = new QStandardItem(consignee.CLIENT_NAME);
        name->setEditable(false);
        auto* regNumber = new QStandardItem(consignee.REG_NUMBER);
        regNumber->setEditable(false);
        available_model->appendRow({ name, regNumber });
    }
    cxGrid2DBTableView1->setCurrentIndex(available_filter->index(0, 0));

    const ConsigneeDefaults& defaults = cargo_store.defaults();
    {
        const QSignalBlocker financeBlock(cbbDefaultFinance);
        const QSignalBlocker docBlock(cbbDefaultDoc);
        cbbDefaultFinance->setCurrentIndex(defaults.finance);
        cbbDefaultDoc->setCurrentIndex(defaults.contract);
    }

    chosen_model->setFinanceSources(finance);
    chosen = cargo_store.lot(P_ID_GOOD_CARGO);
    chosen_model->reload();
    cxGrid1DBTableView1->setCurrentIndex(chosen_filter->index(0, ChosenCargoModel::NameFirm));
}

void TfirmsCargo::updateFooter()
{
    double sum = 0;
    for (const CargoRecord& consignee : std::as_const(chosen))
        sum += consignee.CARGO_VALUE.value_or(0);
    cargoSumLabel->setText(ChosenCargoModel::volumeText(sum));
    cargoCountLabel->setText(QString::number(chosen.size()));
    noDataLabel->setVisible(chosen.isEmpty());
}

void TfirmsCargo::defaultsChanged()
{
    ConsigneeDefaults defaults = cargo_store.defaults();
    defaults.finance = cbbDefaultFinance->currentIndex();
    defaults.contract = cbbDefaultDoc->currentIndex();
    cargo_store.setDefaults(defaults);
}

bool TfirmsCargo::eventFilter(QObject* watched, QEvent* event)
{
    // The Delete key empties a default box.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (auto* box = qobject_cast<QComboBox*>(watched)) {
            box->setCurrentIndex(-1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfirmsCargo::AddCargoItem(bool ShowWarnings)
{
    const QModelIndex current = available_filter->mapToSource(cxGrid2DBTableView1->currentIndex());
    if (current.isValid())
        addAvailable(current.row(), ShowWarnings);
}

void TfirmsCargo::addAvailable(int row, bool showWarnings)
{
    if (row < 0 || row >= available.size())
        return;
    const AvailableConsignee& consignee = available.at(row);
    if (containsFirm(chosen, consignee.ID_FIRM_CLIENT)) {
        if (showWarnings)
            platform::MessageBox::show(this, QStringLiteral("Грузополучатель уже добавлен!"));
        return;
    }
    chosen_model->append(chosenFromAvailable(consignee, P_ID_GOOD_CARGO, P_ED_IZM, cargo_store.defaults()));
    const QModelIndex added = chosen_model->index(int(chosen.size()) - 1, ChosenCargoModel::NameFirm);
    cxGrid1DBTableView1->setCurrentIndex(chosen_filter->mapFromSource(added));
}

void TfirmsCargo::btnAddCargoClick()
{
    AddCargoItem(true);
}

void TfirmsCargo::btnAddAllCargoClick()
{
    const OverrideCursor wait(Qt::WaitCursor);
    // Every consignee the exchange offers, whatever the filter row keeps on show.
    for (int row = 0; row < available.size(); ++row)
        addAvailable(row, false);
}

void TfirmsCargo::btnDelCargoClick()
{
    const QModelIndex current = chosen_filter->mapToSource(cxGrid1DBTableView1->currentIndex());
    if (current.isValid())
        chosen_model->removeAt(current.row());
}

void TfirmsCargo::btnDelAllCargoClick()
{
    const OverrideCursor wait(Qt::WaitCursor);
    chosen_model->removeAll();
}

void TfirmsCargo::BtnSaveCargoClick()
{
    // A cell still being edited counts as typed: leaving it commits the edit.
    const QModelIndex current = cxGrid1DBTableView1->currentIndex();
    cxGrid1DBTableView1->setCurrentIndex({});
    cxGrid1DBTableView1->setCurrentIndex(current);
    const QString message = CheckSelectedCargo(chosen);
    if (!message.isEmpty()) {
        platform::MessageBox::show(this, message);
        return;
    }
    accept();
}

void TfirmsCargo::BtnCancelClick()
{
    reject();
}

void TfirmsCargo::BtnSaveExcelClick()
{
    if (!workbooks)
        return;
    const CargoWorkbookLot lot { P_ID_GOOD_CARGO, P_ED_IZM, chosen, available, finance, {}, {} };
    try {
        if (workbooks->saveToWorkbook(this, lot))
            cxGrid1DBTableView1->setCurrentIndex(chosen_filter->index(0, ChosenCargoModel::NameFirm));
    } catch (const std::exception& error) {
        platform::MessageBox::showError(platform::messageOf(error));
    }
}

void TfirmsCargo::BtnLoadExcelClick()
{
    if (!workbooks)
        return;
    const CargoWorkbookLot lot { P_ID_GOOD_CARGO, P_ED_IZM, chosen, available, finance,
        [this](const CargoRecord& consignee) { chosen_model->append(consignee); }, cargo_store.defaults() };
    // Consignees added before a failure stay on the list.
    try {
        workbooks->loadFromWorkbook(this, lot);
    } catch (const std::exception& error) {
        platform::MessageBox::showError(platform::messageOf(error));
    }
}

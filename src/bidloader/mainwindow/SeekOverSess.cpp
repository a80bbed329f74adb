/*
 * Searches goods by a piece of their name and shows the result as a two-level tree, each goods
 * with the sessions that carry its code. A search checks the length of the text, opens two
 * datasets with that same text and then rebuilds the grid's model from both, joining them in
 * memory on stat_good. From then on the view, the filters and the double click read the model, not
 * the datasets. A double click on a session gathers its values from the model and hands them to
 * the callback given through setSessionChoice.
 */
#include "bidloader/mainwindow/SeekOverSess.h"

#include "bidloader/datamodule/DataModProviders.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/filterwindows/FilterLine.h"
#include "bidloader/filterwindows/GridFilterRow.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/rowfilter/RowFilterProxy.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumText = 3;
// Enforced by the search field itself, which takes no more characters than this, so the click
// handler checks only the lower limit.
constexpr int kMaximumText = 200;

// Columns of the grid: a goods row fills the first two, a session row under it the last three.
enum Column { RowNum, NameGood, NameSession, IdSession, DateReg, ColumnCount };

// Hidden values of the rows.
constexpr int StatGoodRole = Qt::UserRole + 1;
// Set on session rows only, in their RowNum cell; no column shows it, and the double click reads
// it back from there.
constexpr int IdNapravRole = Qt::UserRole + 2;
// The first row under a goods row: the captions of the sessions level.
constexpr int LevelHeaderRole = Qt::UserRole + 3;

// The header look of each level: the goods level light green in Tahoma of height 12, the sessions
// level sky blue in bold Tahoma of height 13.
const QColor kGoodsHeaderColour(0xC0, 0xDC, 0xC0);
const QColor kSessionsHeaderColour(0xA6, 0xCA, 0xF0);

// The size is in pixels rather than points, so it does not depend on the screen's logical DPI.
QFont tahoma(int pixels, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Builds a fresh row on each call, because an item can have only one parent; the goods item that
// the row is appended to takes ownership. The tree view has a single header, used by the goods
// level, so the captions of the sessions level have to be an ordinary row.
QList<QStandardItem*> sessionsLevelHeader()
{
    QList<QStandardItem*> row;
    for (int c = 0; c < ColumnCount; ++c) {
        auto* item = new QStandardItem;
        // Enabled but not selectable, so the captions cannot be picked like a session.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(kSessionsHeaderColour);
        item->setFont(tahoma(13, true));
        item->setTextAlignment(Qt::AlignCenter);
        row.append(item);
    }
    row[RowNum]->setData(true, LevelHeaderRole);
    row[NameSession]->setText(QStringLiteral("Наименование сессии"));
    row[IdSession]->setText(QStringLiteral("Номер сессии"));
    row[DateReg]->setText(QStringLiteral("Дата сессии"));
    return row;
}

// Works from any cell of a row, as the mark is looked up in the RowNum sibling. A row without the
// mark gives an invalid variant, which reads as false.
bool isLevelHeader(const QModelIndex& index)
{
    return index.siblingAtColumn(RowNum).data(LevelHeaderRole).toBool();
}

// Only names the dataset and ties it to the connection; the parameters and the opening come with
// each search, in openWithText.
dataset::ClientDataSet* searchDataSet(QObject* parent, const char* name, Tdata_Mod& data)
{
    auto* rows = new dataset::ClientDataSet(parent);
    rows->setObjectName(QLatin1String(name));
    rows->setRemoteServer(&data.SoapConnection1);
    return rows;
}

// The datasets are reused from search to search, so the last result is closed first. The
// parameters are rebuilt before the value is set, since the value goes into the new list, and
// opening comes last so that it runs with the new text.
void openWithText(dataset::ClientDataSet& rows, datamod::Provider provider, const QString& text)
{
    rows.close();
    datamod::recreateParams(rows, datamod::providerSpec(provider));
    rows.params().setValue(u"vsNameGood", text);
    rows.open();
}

} // namespace

TseekOverSess_Form::TseekOverSess_Form(Tdata_Mod& data, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , data_module(data)
{
    setObjectName(QStringLiteral("seekOverSess_Form"));
    setWindowTitle(QStringLiteral("Поиск по всем сессиям"));
    // Closing the main window ends the program even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(800, 500);

    seekEdit = new QLineEdit(this);
    seekEdit->setObjectName(QStringLiteral("seekEdit"));
    seekEdit->setMaxLength(kMaximumText);
    seekBtn = new QPushButton(QStringLiteral("Найти"), this);
    seekBtn->setObjectName(QStringLiteral("seekBtn"));
    exit_Btn = new QPushButton(QStringLiteral("Выход"), this);
    exit_Btn->setObjectName(QStringLiteral("exit_Btn"));

    grid_model = new QStandardItemModel(0, ColumnCount, this);
    grid_model->setHorizontalHeaderLabels(
        { QStringLiteral("№"), QStringLiteral("Наименование товара"), QStringLiteral("Наименование сессии"),
            QStringLiteral("Номер сессии"), QStringLiteral("Дата сессии") });
    // The filters judge the goods; their sessions stay under them.
    goods_filter = new rowfilter::RowFilterProxy(this);
    goods_filter->setSourceModel(grid_model);
    goods_filter->setFilterColumns(rowfilter::headerColumns(*grid_model,
        { { QStringLiteral("row_num"), rowfilter::ValueType::Number }, { QStringLiteral("name_good") } }));
    cxGrid1 = new QTreeView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The view works on the filter proxy, so the indexes it reports belong to the proxy and must
    // not be used on grid_model directly.
    cxGrid1->setModel(goods_filter);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The columns share out the view's width, so there is nothing to scroll sideways; long names
    // wrap and make their row taller instead, which is why the row heights are not uniform.
    cxGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxGrid1->setWordWrap(true);
    cxGrid1->setUniformRowHeights(false);
    // A double click is kept for choosing a session and must not also open or close a branch.
    cxGrid1->setExpandsOnDoubleClick(false);
    cxGrid1->header()->setSectionResizeMode(QHeaderView::Stretch);
    // Must follow the call for all sections, which would otherwise overwrite this mode, and needs
    // the model already set so that the section exists.
    cxGrid1->header()->setSectionResizeMode(RowNum, QHeaderView::ResizeToContents);
    cxGrid1->header()->setFont(tahoma(12, false));
    cxGrid1->header()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(kGoodsHeaderColour.name()));

    name_good_CDS = searchDataSet(this, "name_good_CDS", data_module);
    sessions_for_goods_CDS = searchDataSet(this, "sessions_for_goods_CDS", data_module);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Наименование товара (поиск)"), this));
    search->addWidget(seekEdit, 1);
    search->addWidget(seekBtn);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exit_Btn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(
        new GridFilterRow(*cxGrid1, *cxGrid1->header(), *goods_filter, QStringLiteral("goodsFilter"), this));
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(new FilterLine(*goods_filter, QStringLiteral("goodsFilterLine"), this));
    layout->addLayout(buttons);

    connect(seekBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { seekBtnClick(); }); });
    // The Enter key in the search field searches as the button does.
    connect(seekEdit, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { seekBtnClick(); }); });
    // Only hides the window: the text and the last result are still there when it is shown again.
    connect(exit_Btn, &QPushButton::clicked, this, &QWidget::hide);
    connect(cxGrid1, &QTreeView::doubleClicked, this,
        [this](const QModelIndex& index) { runGuarded([&] { cxGrid1DBTableView2CellDblClick(index); }); });
}

// Counts the rows of the source model, so goods that a filter hides are counted too.
int TseekOverSess_Form::goodsCount() const
{
    return grid_model->rowCount();
}

// goodsRow is a row of grid_model, not of the filtered view, and must be below goodsCount(). With
// three sessions the goods has four child rows and the answer is 3; without sessions it has no
// child rows and the answer is 0.
int TseekOverSess_Form::sessionCount(int goodsRow) const
{
    const int rows = grid_model->rowCount(grid_model->index(goodsRow, 0));
    return rows > 0 ? rows - 1 : 0; // the captions of the level are no session
}

void TseekOverSess_Form::seekBtnClick()
{
    const QString text = seekEdit->text();
    // Blanks count as characters: two letters are refused, two letters and a blank pass. A refused
    // text leaves the previous result in the grid.
    if (text.size() < kMinimumText) {
        platform::MessageBox::show(
            this, QStringLiteral("В поле \"Наименование товара недопустим ввод менее 3 символов!\","));
        return;
    }
    // The text goes as typed, blanks included.
    SeekGoods(text);
    // Uses the same text as the goods search, so that both results cover the same names. The grid
    // is filled only after both have opened; if either throws, the old rows stay.
    SeekGoodsSessions(text);
    fillGrid();
}

void TseekOverSess_Form::SeekGoods(const QString& text)
{
    openWithText(*name_good_CDS, datamod::Provider::nameGood, text);
}

void TseekOverSess_Form::SeekGoodsSessions(const QString& text)
{
    openWithText(*sessions_for_goods_CDS, datamod::Provider::sessionsOfGood, text);
}

// Rebuilds the whole tree by going through all the sessions for each goods. A session whose code
// matches none of the found goods does not appear.
void TseekOverSess_Form::fillGrid()
{
    const platform::FormatSettings& formats = platform::FormatSettings::global();
    grid_model->removeRows(0, grid_model->rowCount());
    const dataset::ClientDataSet& goods = *name_good_CDS;
    const dataset::ClientDataSet& sessions = *sessions_for_goods_CDS;
    // Field positions are looked up once here, not again for every row of the nested loops.
    const int rowNum = goods.fieldNo(u"row_num");
    const int nameGood = goods.fieldNo(u"name_good");
    const int goodsCode = goods.fieldNo(u"stat_good");
    const int sessionGoods = sessions.fieldNo(u"stat_good");
    const int nameSession = sessions.fieldNo(u"name_session");
    const int idSession = sessions.fieldNo(u"id_session");
    const int dateReg = sessions.fieldNo(u"date_reg");
    const int idNaprav = sessions.fieldNo(u"id_naprav");
    for (int g = 0; g < goods.recordCount(); ++g) {
        // Both sides of the join pass through the same text conversion, and a session belongs to
        // the goods when the two texts are equal.
        const QString code = formats.valueToText(goods.valueAt(g, goodsCode));
        QList<QStandardItem*> goodsRow;
        for (int c = 0; c < ColumnCount; ++c)
            goodsRow.append(new QStandardItem);
        goodsRow[RowNum]->setText(formats.valueToText(goods.valueAt(g, rowNum)));
        goodsRow[NameGood]->setText(formats.valueToText(goods.valueAt(g, nameGood)));
        goodsRow[RowNum]->setData(code, StatGoodRole);
        // Only the sessions of this goods lie under it.
        for (int s = 0; s < sessions.recordCount(); ++s) {
            if (formats.valueToText(sessions.valueAt(s, sessionGoods)) != code)
                continue;
            QList<QStandardItem*> sessionRow;
            for (int c = 0; c < ColumnCount; ++c)
                sessionRow.append(new QStandardItem);
            sessionRow[NameSession]->setText(formats.valueToText(sessions.valueAt(s, nameSession)));
            sessionRow[IdSession]->setText(formats.valueToText(sessions.valueAt(s, idSession)));
            sessionRow[DateReg]->setText(formats.valueToText(sessions.valueAt(s, dateReg)));
            sessionRow[RowNum]->setData(code, StatGoodRole);
            // Stored as the dataset's own value, not as formatted text, since it is only ever read
            // back as a number.
            sessionRow[RowNum]->setData(sessions.valueAt(s, idNaprav), IdNapravRole);
            // Added just before the first session, so the captions are always child row 0 and
            // goods without sessions get no children to expand. sessionCount relies on this one
            // extra row.
            if (!goodsRow[RowNum]->hasChildren())
                goodsRow[RowNum]->appendRow(sessionsLevelHeader());
            // Children hang on the item of the first column, the only one whose children a tree
            // view shows.
            goodsRow[RowNum]->appendRow(sessionRow);
        }
        // The goods row joins the model last, with its sessions already under it, so the view and
        // the filter receive the finished branch at once.
        grid_model->appendRow(goodsRow);
    }
}

// Tells the levels apart by the parent: a goods row has none, a session row has its goods.
// Clicking any cell of a session gives the same result, because every value is fetched through the
// row's siblings.
void TseekOverSess_Form::cxGrid1DBTableView2CellDblClick(const QModelIndex& index)
{
    // Only the rows of the sessions level react, not their captions.
    if (!index.isValid() || !index.parent().isValid() || isLevelHeader(index))
        return;
    const QModelIndex row = index.siblingAtColumn(RowNum);
    const QModelIndex goods = index.parent();
    // The number is parsed back from the text shown in the cell, so that text must remain a plain
    // integer; anything else would arrive as 0.
    const int iIdSession = row.siblingAtColumn(IdSession).data().toInt();
    const int iIdNaprav = row.data(IdNapravRole).toInt();
    const QString sNameSession = row.siblingAtColumn(NameSession).data().toString();
    // The parent index points to the first column of the goods row, so the name has to be fetched
    // from its sibling.
    const QString sNameGood = goods.siblingAtColumn(NameGood).data().toString();
    if (sessionChoice)
        sessionChoice(iIdNaprav, iIdSession, sNameGood, sNameSession);
}

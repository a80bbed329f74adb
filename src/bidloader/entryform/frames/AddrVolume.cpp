/*
 * Runs the frame in which the volumes of a lot's goods are typed, put back or saved. Loading
 * copies the lot's row and its child rows into `volumes`, which decides what may be typed; the
 * tree list is only a view of it, redrawn by showGoods() after each change. A typed volume passes
 * from the delegate through pendingVolume to volumeTyped(). The grid's rows stay untouched until
 * saveBtnClick() writes them, so leaving by "Выход" drops the changes.
 */
#include "bidloader/entryform/frames/AddrVolume.h"

#include "bidloader/datamodule/sumAndRound.h"
#include "bidloader/entryform/frames/FrameControls.h"
#include "bidloader/entryform/frames/LotFrameRows.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using Good = AddressVolumes::Good;

// The role under which a list row keeps its good's place in the frame's goods.
constexpr int kGoodRole = Qt::UserRole + 1;

const QChar kNoBreakSpace(0x00A0);

std::optional<double> numberOf(const QVariant& value)
{
    return platform::FormatSettings::global().valueToFloat(value);
}

// A volume as the list shows it: up to four decimals, thousands grouped.
QString shown(const std::optional<double>& value)
{
    if (!value)
        return {};
    return StripTrailingZeros(platform::FormatSettings::global().formatNumber(*value, 4));
}

// A good's base level as its row keeps it: "1" for the base, "0" for a basis good a reset put back,
// Null otherwise.
QVariant baseLevel(const Good& good)
{
    // The base wins over a good that was put back. In the list, Null becomes an empty text.
    if (good.base)
        return QStringLiteral("1");
    return good.putBack ? QVariant(QStringLiteral("0")) : QVariant();
}

// The text typed for a volume: "," as decimal separator, thousands grouped or not.
std::optional<double> typedVolume(QString text)
{
    text.remove(kNoBreakSpace);
    text.remove(platform::FormatSettings::global().thousandSeparator);
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    return isNumber ? std::optional<double>(value) : std::nullopt;
}

// The list's cells: the volume is typed with up to four decimals, and every cell of the base's row
// is framed in silver. A typed volume is handed to the frame as the editor commits.
class VolumeDelegate : public QStyledItemDelegate {
public:
    VolumeDelegate(std::function<void(int, QString)> typed, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_typed(std::move(typed))
    {
    }

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The volume is the list's only cell to type in; the ranges and the offered volume are read.
        if (index.column() != TAddrVolumeUnit::good_vol_Column)
            return nullptr;
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("VolumeEditor"));
        edit->setAlignment(Qt::AlignCenter);
        // Accepts up to 15 digits or spaces, then optionally a comma with up to four digits:
        // "1234,5678" passes, "1,23456" does not. A minus sign cannot be typed, and an empty text
        // is allowed.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9\u00A0 ]{0,15}(,[0-9]{0,4})?")), edit));
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The cast holds because createEditor() makes nothing but a QLineEdit.
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        // An untouched editor hands over nothing. The shown text is rounded, so passing it on
        // would replace a more precise volume with its rounded form.
        if (text == index.data(Qt::DisplayRole).toString())
            return;
        // The model is not written here: the frame may refuse the volume, and showGoods() redraws
        // the list from its goods.
        m_typed(index.row(), text);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell is painted first, so that its background does not cover the silver frame.
        QStyledItemDelegate::paint(painter, option, index);
        // The hidden base level column carries the mark; showGoods() fills it from baseLevel().
        if (index.siblingAtColumn(TAddrVolumeUnit::base_level_Column).data().toString() != QLatin1String("1"))
            return;
        painter->save();
        painter->setPen(QColor(0xC0, 0xC0, 0xC0));
        // A one-pixel outline reaches one pixel past the rectangle's right and bottom edges; the
        // adjustment keeps it inside the cell.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    std::function<void(int, QString)> m_typed;
};

} // namespace

TAddrVolumeUnit::TAddrVolumeUnit(LotFrameRows& rows, QWidget* parent)
    : LotFrame(parent)
    , lot_rows(rows)
    , cxTreeList1(named(new QTreeWidget(this), "cxTreeList1"))
    , toArchVolumeBtn(named(new QPushButton(QStringLiteral("К исходным  объемам"), this), "toArchVolumeBtn"))
    , saveBtn(named(new QPushButton(QStringLiteral("Сохранить"), this), "saveBtn"))
    , ExitBtn(named(new QPushButton(QStringLiteral("Выход"), this), "ExitBtn"))
{
    setFrameShape(QFrame::Box);
    setMinimumSize(640, 200);
    cxTreeList1->setColumnCount(ColumnCount);
    cxTreeList1->setHeaderLabels({ QStringLiteral("ID_GOOD"), QStringLiteral("Наименование товара"),
        QStringLiteral("Количество/объем"), QStringLiteral("Min"), QStringLiteral("Max"),
        QStringLiteral("Исходные количество/объем"), QStringLiteral("Базовый товар"), QString() });
    cxTreeList1->setColumnHidden(id_good_Column, true);
    cxTreeList1->setColumnHidden(base_level_Column, true);
    cxTreeList1->setRootIsDecorated(false);
    cxTreeList1->setWordWrap(true);
    cxTreeList1->header()->setSectionResizeMode(name_good_Column, QHeaderView::Stretch);
    cxTreeList1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    // The view does not take ownership of its delegate, so the frame is given as its parent.
    cxTreeList1->setItemDelegate(
        new VolumeDelegate([this](int item, const QString& text) { volumeEdited(item, text); }, this));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(toArchVolumeBtn);
    buttons->addStretch();
    buttons->addWidget(saveBtn);
    buttons->addWidget(ExitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxTreeList1);
    layout->addLayout(buttons);

    connect(toArchVolumeBtn, &QPushButton::clicked, this, &TAddrVolumeUnit::toArchVolumeBtnClick);
    connect(saveBtn, &QPushButton::clicked, this, [this] { runStep([this] { saveBtnClick(); }); });
    connect(ExitBtn, &QPushButton::clicked, this, &TAddrVolumeUnit::finishCancelled);
}

std::optional<QString> TAddrVolumeUnit::cellText() const
{
    // The frame writes its rows itself in saveBtnClick(), so there is no text for the popup editor
    // to put into the cell.
    return std::nullopt;
}

void TAddrVolumeUnit::loadForEdit(int, const LotEditContext& context)
{
    // Column 0 is taken whichever cell was opened, because the child rows are looked up under the
    // lot's index in that column.
    SetFieldsValue(QModelIndex(context.cell).siblingAtColumn(0));
}

// Numbers that are missing or cannot be read count as 0. IS_BASIS_GOOD holds two flags in one
// number: 1 is a basis good, 2 is a basis good that is also the base; saveBtnClick() writes the
// same coding back.
Good TAddrVolumeUnit::goodOf(const QModelIndex& row) const
{
    Good good;
    good.row = row;
    good.id = lot_rows.rowValue(row, u"ID_GOOD").toString();
    good.name = lot_rows.rowValue(row, u"NAME_GOOD").toString();
    good.volume = numberOf(lot_rows.rowValue(row, u"LOT_VALUE")).value_or(0);
    good.offered = numberOf(lot_rows.rowValue(row, u"LOT_VAL_OFF")).value_or(0);
    const int basis = int(numberOf(lot_rows.rowValue(row, u"IS_BASIS_GOOD")).value_or(0));
    good.basis = basis == 1 || basis == 2;
    good.base = basis == 2;
    return good;
}

void TAddrVolumeUnit::SetFieldsValue(const QModelIndex& lot)
{
    std::vector<Good> goods;
    const QAbstractItemModel* model = lot.model();
    // Only a top-level row with children gives goods. For any other row the list is emptied, so
    // goods of an earlier lot do not stay in it.
    if (model && !lot.parent().isValid() && model->rowCount(lot) > 0) {
        // The lot's own row is the first good and its children follow in order, so a lot with
        // three children gives four.
        goods.push_back(goodOf(lot));
        for (int position = 0; position < model->rowCount(lot); ++position)
            goods.push_back(goodOf(model->index(position, 0, lot)));
    }
    volumes.setGoods(std::move(goods));
    // goodOf() sets no min or max, so the ranges must be built after setGoods() and before the
    // list is shown.
    volumes.rebuildRanges();
    showGoods();
    const int base = volumes.baseIndex();
    if (base >= 0)
        cxTreeList1->setCurrentItem(cxTreeList1->topLevelItem(base), good_vol_Column);
}

// Item i of the list always shows goods[i]; the delegate's row number and mayEdit() depend on
// this. Existing items are refilled and only the surplus is deleted, so the current row survives a
// redraw.
void TAddrVolumeUnit::showGoods()
{
    const std::vector<Good>& goods = volumes.goods();
    while (cxTreeList1->topLevelItemCount() > int(goods.size()))
        delete cxTreeList1->takeTopLevelItem(cxTreeList1->topLevelItemCount() - 1);
    while (cxTreeList1->topLevelItemCount() < int(goods.size()))
        cxTreeList1->addTopLevelItem(new QTreeWidgetItem);
    for (int i = 0; i < int(goods.size()); ++i) {
        const Good& good = goods[i];
        QTreeWidgetItem* item = cxTreeList1->topLevelItem(i);
        item->setText(id_good_Column, good.id);
        item->setText(name_good_Column, good.name);
        item->setText(good_vol_Column, shown(good.volume));
        item->setText(min_vol_Column, shown(good.min));
        item->setText(max_vol_Column, shown(good.max));
        item->setText(arch_vol_Column, shown(good.offered));
        item->setCheckState(is_basis_good_Column, good.basis ? Qt::Checked : Qt::Unchecked);
        item->setText(base_level_Column, baseLevel(good).toString());
        for (int column : { good_vol_Column, min_vol_Column, max_vol_Column, arch_vol_Column })
            item->setTextAlignment(column, Qt::AlignCenter);
        // The flags are set anew at each redraw, as mayEdit() may answer differently after a
        // change. Without ItemIsUserCheckable the basis mark is shown but cannot be clicked.
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (volumes.mayEdit(i))
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
    }
}

void TAddrVolumeUnit::volumeEdited(int item, const QString& text)
{
    // Checked once the editor has closed, so a message box of a check finds no editor open; a save
    // that comes first takes it before it writes.
    pendingVolume = { item, text };
    QMetaObject::invokeMethod(
        this, [this] { runStep([this] { takeTypedVolume(); }); }, Qt::QueuedConnection);
}

// Either the queued call or a save takes the pending volume, whichever comes first; the other
// finds nothing and reports success.
bool TAddrVolumeUnit::takeTypedVolume()
{
    if (!pendingVolume)
        return true;
    const auto [item, text] = *pendingVolume;
    // Cleared before the check, whose message box may let the queued call run; that call must not
    // take the same volume again.
    pendingVolume.reset();
    return volumeTyped(item, text);
}

bool TAddrVolumeUnit::volumeTyped(int item, const QString& text)
{
    // A row outside the list has nothing to change and counts as accepted, so it does not block a
    // save.
    if (item < 0 || item >= int(volumes.goods().size()))
        return true;
    bool accepted = true;
    const std::optional<double> volume = typedVolume(text);
    if (volume) {
        const AddressVolumes::Outcome outcome = volumes.typeVolume(item, *volume);
        accepted = outcome.accepted;
        if (!accepted)
            platform::MessageBox::show(this, outcome.message);
    }
    // Redrawn after a refusal or an unreadable text as well, which shows the volume that `volumes`
    // still holds.
    showGoods();
    return accepted;
}

void TAddrVolumeUnit::toArchVolumeBtnClick()
{
    // Changes only the frame's goods; the rows get the result with the next save.
    volumes.resetToArchVolumes();
    showGoods();
}

void TAddrVolumeUnit::saveBtnClick()
{
    if (!isEditing())
        return;
    // The volume still being typed is part of what is saved; a refused one keeps the frame open.
    commitOpenEditor(*cxTreeList1);
    if (!takeTypedVolume())
        return;
    const platform::FormatSettings& format = platform::FormatSettings::global();
    for (const Good& good : volumes.goods()) {
        // A good whose row is not valid is skipped, and the others are still saved.
        if (!good.row.isValid())
            continue;
        // Stored with four decimals: 1.23456 is written as 1.2346.
        lot_rows.writeRowValue(
            good.row, u"LOT_VALUE", format.floatToText(RoundToPowerOfTen(-4, good.volume)));
        lot_rows.writeRowValue(good.row, u"IS_BASIS_GOOD",
            QString::number(good.base ? 2
                    : good.basis      ? 1
                                      : 0));
        lot_rows.writeRowValue(good.row, u"BASE_LEVEL", baseLevel(good));
        // Comes after LOT_VALUE is written, because the row's totals are derived from its volume.
        lot_rows.recomputePrices(good.row);
    }
    // Called after the last row is written, so whoever reacts to the save finds all of them up to
    // date.
    finishSaved();
}

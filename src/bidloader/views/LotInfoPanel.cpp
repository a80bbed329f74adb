/*
 * Lays out two captioned two-column lists, one above the other, and shows a tooltip for the
 * focused lot row. The rows arrive ready made through the setters, which replace the whole content
 * of a list. A change of the current lot row is only announced by lotRowFocused; whoever listens
 * supplies the name by calling showClassifierHint. Timer1 serves both to hide the hint and to hold
 * back the next one.
 */
#include "bidloader/views/LotInfoPanel.h"

#include "platform/gui/PlainToolTip.h"

#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Returns the box holding caption and list, so that both can be shown, hidden or sized as one; the
// list itself comes back through the reference parameter.
QWidget* bandedList(QWidget* parent, const QString& caption, QTreeWidget*& list, const char* name)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* band = new QLabel(caption, box);
    band->setAlignment(Qt::AlignCenter);
    band->setWordWrap(true);
    band->setFrameShape(QFrame::Box);
    QFont bold = band->font();
    bold.setBold(true);
    band->setFont(bold);
    band->setMinimumHeight(24);
    list = new QTreeWidget(box);
    list->setObjectName(QLatin1String(name));
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setWordWrap(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionResizeMode(QHeaderView::Stretch);
    list->setMouseTracking(true);
    layout->addWidget(band);
    layout->addWidget(list, 1);
    return box;
}

void fill(QTreeWidget* list, const QList<LotInfoRow>& rows)
{
    list->clear();
    for (const LotInfoRow& row : rows) {
        // Constructing the item with the list as parent appends it and gives the list ownership.
        auto* item = new QTreeWidgetItem(list, { row.caption, row.value });
        item->setToolTip(1, platform::plainToolTip(row.value));
    }
}

} // namespace

LotInfoPanel::LotInfoPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel4"));
    setMinimumWidth(200);
    resize(300, height());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FirmNamePanel = bandedList(this, QStringLiteral(" Информация об участнике"), cxTreeList2, "cxTreeList2");
    FirmNamePanel->setObjectName(QStringLiteral("FirmNamePanel"));
    // The participant box keeps its height; the lot box, added with stretch 1, takes the rest.
    FirmNamePanel->setFixedHeight(152);
    FullDataPanel = bandedList(this, QStringLiteral(" Информация о заявке"), cxTreeList3, "cxTreeList3");
    FullDataPanel->setObjectName(QStringLiteral("FullDataPanel"));
    layout->addWidget(FirmNamePanel);
    layout->addWidget(FullDataPanel, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [] { QToolTip::hideText(); });
    // Started at once, so no hint appears during the panel's first second.
    Timer1->start();
    connect(cxTreeList3, &QTreeWidget::currentItemChanged, this, [this] { emit lotRowFocused(); });
}

void LotInfoPanel::showClassifierHint(const QString& name)
{
    const QModelIndex current = cxTreeList3->currentIndex();
    if (!current.isValid() || Timer1->isActive())
        return;
    const QPoint mouse = QCursor::pos();
    // indexAt expects viewport coordinates and gives an invalid index below the last row or
    // outside the list. The mouse may be over a different row from the focused one.
    if (!cxTreeList3->indexAt(cxTreeList3->viewport()->mapFromGlobal(mouse)).isValid())
        return;
    // The caption is read from column 0 because the current cell may be the value in column 1.
    if (!current.siblingAtColumn(0).data().toString().contains(QStringLiteral("ОКРБ")))
        return;
    QToolTip::showText(mouse + QPoint(0, 20), platform::plainToolTip(name), cxTreeList3, {}, 2000);
    Timer1->start();
}

void LotInfoPanel::setLotRows(const QList<LotInfoRow>& rows)
{
    fill(cxTreeList3, rows);
}

void LotInfoPanel::setParticipantRows(const QList<LotInfoRow>& rows)
{
    fill(cxTreeList2, rows);
}

void LotInfoPanel::clearLotRows()
{
    cxTreeList3->clear();
}

void LotInfoPanel::setParticipantShown(bool shown)
{
    FirmNamePanel->setVisible(shown);
}

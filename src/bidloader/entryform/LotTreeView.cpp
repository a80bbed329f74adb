/*
 * Shows lots and their positions as a tree with drawn grid lines, beside a strip that carries a
 * cell for each visible row. The strip stores nothing about rows: every paint walks the tree's
 * visible rows again and asks m_source about the top-level ones. Whatever moves or changes rows
 * therefore has to request a strip repaint, which is why several overrides only call the base and
 * then update it. The remaining methods move the focus between cells and write an open editor's
 * value to the model before a lot is read.
 */
#include "bidloader/entryform/LotTreeView.h"

#include <QPainter>
#include <QScrollBar>

LotBandHeader::LotBandHeader(QWidget* parent)
    : WrappingHeaderView(parent)
{
}

QSize LotBandHeader::sizeHint() const
{
    // Asks QHeaderView directly, passing over WrappingHeaderView, and keeps only the width of the
    // answer.
    QSize hint = QHeaderView::sizeHint();
    hint.setHeight(60);
    return hint;
}

class LotTreeView::Indicator : public QWidget {
public:
    explicit Indicator(LotTreeView* view)
        : QWidget(view)
        , m_view(view)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_view->paintIndicator(painter);
    }

private:
    LotTreeView* m_view;
};

LotTreeView::LotTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_indicator(new Indicator(this))
{
    m_indicator->setObjectName(QStringLiteral("RowIndicator"));
    m_indicator->setFixedWidth(indicatorWidth);
    setHeader(new LotBandHeader(this));
    // Expanding or collapsing shifts the rows below, so the strip must follow; the empty qOverload
    // picks the update() without arguments.
    connect(this, &QTreeView::expanded, m_indicator, qOverload<>(&QWidget::update));
    connect(this, &QTreeView::collapsed, m_indicator, qOverload<>(&QWidget::update));
}

void LotTreeView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    for (int column = 0; model && column < model->columnCount(); ++column)
        setColumnHidden(column, false);
}

// Steps in visual order, so moved columns are followed as the user sees them and hidden ones are
// skipped. From the last visible cell of a row, MoveNext goes on to the first visible cell of the
// row below, which is a position if the lot is expanded. Past either end of the table the current
// cell stays.
QModelIndex LotTreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action != MoveNext && action != MovePrevious)
        return QTreeView::moveCursor(action, modifiers);
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !model())
        return QTreeView::moveCursor(action, modifiers);
    const int step = action == MoveNext ? 1 : -1;
    QModelIndex row = current;
    int visual = header()->visualIndex(current.column()) + step;
    while (row.isValid()) {
        for (; visual >= 0 && visual < header()->count(); visual += step) {
            const int column = header()->logicalIndex(visual);
            if (!isColumnHidden(column))
                return row.siblingAtColumn(column);
        }
        row = step > 0 ? indexBelow(row) : indexAbove(row);
        visual = step > 0 ? 0 : header()->count() - 1;
    }
    return current;
}

void LotTreeView::updateGeometries()
{
    QTreeView::updateGeometries();
    m_indicator->update();
}

void LotTreeView::drawRow(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base paints first, otherwise the cell backgrounds would cover the lines.
    QTreeView::drawRow(painter, option, index);
    painter->save();
    painter->setPen(palette().mid().color());
    const QRect row = option.rect;
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    for (int section = 0; section < header()->count(); ++section) {
        if (header()->isSectionHidden(section))
            continue;
        // A section at 100 that is 50 wide covers pixels 100 to 149, so its line is drawn at 149.
        const int right = header()->sectionViewportPosition(section) + header()->sectionSize(section) - 1;
        painter->drawLine(right, row.top(), right, row.bottom());
    }
    painter->restore();
}

void LotTreeView::dataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    m_indicator->update();
}

void LotTreeView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QTreeView::rowsInserted(parent, start, end);
    m_indicator->update();
}

void LotTreeView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
    // update() only queues a paint, so the strip is drawn after the rows are gone.
    m_indicator->update();
}

void LotTreeView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    if (dy != 0)
        m_indicator->update();
}

void LotTreeView::paintIndicator(QPainter& painter)
{
    if (!model())
        return;
    // The strip stands beside the tree with the same top, so rows are offset by the header.
    const int offset = viewport()->mapTo(this, QPoint(0, 0)).y() + mapTo(window(), QPoint(0, 0)).y()
        - m_indicator->mapTo(window(), QPoint(0, 0)).y();
    const int height = viewport()->height();
    for (QModelIndex row = indexAt(QPoint(0, 0)); row.isValid(); row = indexBelow(row)) {
        const QRect rect = visualRect(row);
        if (rect.top() > height)
            break;
        // With a 60-pixel header, no frame and level tops, offset is 60: a row at viewport y 20 is
        // painted at strip y 80.
        const QRect cell(0, rect.top() + offset, indicatorWidth, rect.height());
        if (row.parent().isValid() || !m_source) {
            painter.fillRect(cell, palette().button());
            continue;
        }
        // The source gets the lot's index among lots; positions are not counted.
        const IndicatorCell shown = m_source(row.row());
        painter.fillRect(cell, shown.numbered ? QColor(0, 128, 0) : palette().button().color());
        painter.setPen(Qt::black);
        painter.drawText(cell, int(Qt::AlignCenter), shown.text);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

void LotTreeView::finishEditing(const QModelIndex& index)
{
    QWidget* editor = index.isValid() ? indexWidget(index) : nullptr;
    if (!editor)
        return;
    // Commit has to come before close, since closing alone drops the typed value. NoHint keeps the
    // view from opening another editor.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Only the current cell's editor is finished, and only if it belongs to this lot, whether on its
// top row or on a position. LotSender calls this before reading the cells, so that typed text is
// sent too.
void LotTreeView::finishLotEditing(const QModelIndex& lot)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QModelIndex currentLot = current.parent().isValid() ? current.parent() : current;
    if (currentLot.siblingAtColumn(0) == lot.siblingAtColumn(0))
        finishEditing(current);
}

void LotTreeView::focusRow(const QModelIndex& row)
{
    const QModelIndex current = currentIndex();
    // Keeps the focused column, or takes the first when nothing is current.
    setCurrentIndex(row.siblingAtColumn(current.isValid() ? current.column() : 0));
}

// Gives logical indexes in model order, not the order on screen; empty without a model.
QList<int> LotTreeView::visibleColumns() const
{
    QList<int> visible;
    const int columns = model() ? model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        if (!isColumnHidden(c))
            visible.append(c);
    }
    return visible;
}

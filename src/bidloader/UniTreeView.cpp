/*
 * Draws a tree with a tall header whose captions wrap, and an indicator column painted by a child
 * widget. The child holds no data: it calls back into paintIndicator, which walks the rows on
 * screen and asks m_source for the text and colour of each top-level one. The view repaints the
 * child whenever its geometry changes or the rows scroll vertically, so the cells stay level with
 * their rows.
 */
#include "bidloader/UniTreeView.h"

#include <QPainter>
#include <QScrollBar>

UniBandHeader::UniBandHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(false);
    setDefaultAlignment(Qt::AlignCenter);
}

QSize UniBandHeader::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    // A fixed height leaves room for captions of several lines; the width stays the base's.
    hint.setHeight(60);
    return hint;
}

void UniBandHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The base may change pen, font or clipping; restoring them keeps the caption below
    // independent of that.
    painter->save();
    QHeaderView::paintSection(painter, rect, -1); // the section's frame without its text
    painter->restore();
    const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(rect.adjusted(2, 2, -2, -2), int(Qt::AlignCenter | Qt::TextWordWrap), caption);
}

class UniTreeView::Indicator : public QWidget {
public:
    explicit Indicator(UniTreeView* view)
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
    UniTreeView* m_view;
};

UniTreeView::UniTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_indicator(new Indicator(this))
{
    setHeader(new UniBandHeader(this));
    setViewportMargins(indicatorWidth, 0, 0, 0);
}

void UniTreeView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    // Undoes any hiding left from before, so each model starts with all its columns shown. A null
    // model skips the loop.
    for (int column = 0; model && column < model->columnCount(); ++column)
        setColumnHidden(column, false);
}

void UniTreeView::updateGeometries()
{
    QTreeView::updateGeometries();
    const QRect area = viewport()->geometry();
    // Sharing the viewport's top and height lets paintIndicator use the y values of visualRect
    // unchanged.
    m_indicator->setGeometry(area.left() - indicatorWidth, area.top(), indicatorWidth, area.height());
    m_indicator->update();
}

void UniTreeView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // Sideways scrolling leaves the rows at their heights, so the indicator needs no repaint.
    if (dy != 0)
        m_indicator->update();
}

void UniTreeView::paintIndicator(QPainter& painter)
{
    if (!model())
        return;
    const int height = viewport()->height();
    // Starts at the row under the viewport's top edge and follows the rows as displayed, expanded
    // children included. An empty tree gives an invalid index and no pass.
    for (QModelIndex row = indexAt(QPoint(0, 0)); row.isValid(); row = indexBelow(row)) {
        const QRect rect = visualRect(row);
        if (rect.top() > height)
            break;
        const QRect cell(0, rect.top(), indicatorWidth, rect.height());
        // m_source knows only top-level row numbers, so child rows, and all rows without a source,
        // get a plain fill.
        if (row.parent().isValid() || !m_source) {
            painter.fillRect(cell, palette().button());
            continue;
        }
        const IndicatorCell shown = m_source(row.row());
        painter.fillRect(cell, shown.numbered ? QColor(0, 128, 0) : palette().button().color());
        painter.setPen(Qt::black);
        painter.drawText(cell, int(Qt::AlignCenter), shown.text);
        // An outline is drawn one pixel beyond its rectangle's size, so a cell 20 high is outlined
        // as 19 to stay off the next row.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

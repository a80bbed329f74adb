/*
 * Puts a text box over each column of a grid and keeps the boxes aligned with the header. Typed
 * text goes straight to the proxy, while header changes, horizontal scrolling and a resize of the
 * row itself lead to placeBoxes, which works out the positions afresh.
 */
#include "bidloader/consignees/GridFilterRow.h"

#include "bidloader/consignees/ColumnFilterProxy.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

GridFilterRow::GridFilterRow(QTableView& view, ColumnFilterProxy& proxy, const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    setObjectName(name);
    // The boxes are made once, so the proxy needs its source model and columns before this runs.
    for (int column = 0; column < proxy.columnCount(); ++column) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("%1_%2").arg(name).arg(column));
        box->setClearButtonEnabled(true);
        // With the proxy as context object the connection ends when the proxy is destroyed, so the
        // captured reference is not used after that.
        connect(box, &QLineEdit::textChanged, &proxy,
            [&proxy, column](const QString& text) { proxy.setColumnFilter(column, text); });
        m_boxes.append(box);
    }
    setFixedHeight(m_boxes.isEmpty() ? 0 : m_boxes.first()->sizeHint().height());
    QHeaderView* header = view.horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &GridFilterRow::placeBoxes);
    connect(header, &QHeaderView::sectionMoved, this, &GridFilterRow::placeBoxes);
    connect(header, &QHeaderView::geometriesChanged, this, &GridFilterRow::placeBoxes);
    connect(view.horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridFilterRow::placeBoxes);
}

void GridFilterRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBoxes();
}

// The row and the grid must share a parent, as their positions are subtracted. If both start at x
// 9 and the viewport lies 25 inside the grid, a section at 100 gets its box at 125.
void GridFilterRow::placeBoxes()
{
    const QHeaderView* header = m_view.horizontalHeader();
    // The grid's cells start after its frame and its row header.
    const int origin = m_view.viewport()->mapTo(&m_view, QPoint()).x() + m_view.pos().x() - pos().x();
    for (int column = 0; column < m_boxes.size(); ++column) {
        QLineEdit* box = m_boxes.at(column);
        // Hiding a box does not clear its text, so its filter stays in force.
        const bool shown = !m_view.isColumnHidden(column) && header->sectionSize(column) > 0;
        box->setVisible(shown);
        if (shown)
            box->setGeometry(
                origin + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
    }
}

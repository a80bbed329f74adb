#pragma once

#include <QList>
#include <QWidget>

class QAbstractItemView;
class QComboBox;
class QHeaderView;

namespace rowfilter {
class RowFilterProxy;
}

// The filter row above a list: a filter cell over each column on show that the list filters, kept at
// its column's place and width. What is typed keeps the rows whose cell contains it; the cell's
// drop-down offers "(Все)", "(Выбор...)" (the custom filter), "(Пустые)", "(НеПустые)" and the
// column's values. A cell shows its column's conditions. The cells are named after the row and their
// column ("<row name>_<column>").
class GridFilterRow : public QWidget {
    Q_OBJECT
public:
    // The header is the view's own (horizontal) header; the row and the view share their parent.
    GridFilterRow(QAbstractItemView& view, QHeaderView& header, rowfilter::RowFilterProxy& proxy,
        const QString& name, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBoxes();
    void chosen(int column, int index);
    void showConditions();

    QAbstractItemView& m_view;
    QHeaderView& m_header;
    rowfilter::RowFilterProxy& m_proxy;
    QList<QComboBox*> m_boxes; // one per column, none for a column not filtered
};

#pragma once

#include <QList>
#include <QWidget>

class ColumnFilterProxy;
class QLineEdit;
class QTableView;

// The filter row above a consignee grid: one text box over each column on show, kept at its
// column's place and width; what is typed filters the grid's rows through its proxy. The boxes are
// named after the row and their column ("<row name>_<column>").
class GridFilterRow : public QWidget {
    Q_OBJECT
public:
    GridFilterRow(QTableView& view, ColumnFilterProxy& proxy, const QString& name, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBoxes();

    QTableView& m_view;
    QList<QLineEdit*> m_boxes; // one per column
};

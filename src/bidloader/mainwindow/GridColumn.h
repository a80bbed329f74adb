#pragma once

#include <QObject>
#include <QString>

class QTableView;

// One named column of a table view, so that code and tests reach it by name the way the window
// names it ("FIOColumn"). The column is the view's model column at index().
class GridColumn : public QObject {
    Q_OBJECT
public:
    GridColumn(const QString& name, QTableView* view, int index);

    int index() const { return m_index; }
    QString caption() const;
    bool isVisible() const;
    void setVisible(bool visible);

private:
    QTableView* m_view;
    int m_index;
};

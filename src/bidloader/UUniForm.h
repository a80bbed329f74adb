#pragma once

#include <QWidget>

class QTimer;
class QTreeView;

// Local number of the next lot; 1 at start-up. Lots take their "id_good" from it.
extern int iNodeCounter;

// The bid-entry form of one goods group. The main window reads its bid tree (rows, focused row and
// its cells by column index) and starts its one-shot send-state timer; the columns, editors and
// rows are built from the exchange's template.
class TUniForm : public QWidget {
    Q_OBJECT
public:
    explicit TUniForm(QWidget* parent = nullptr);

    QTreeView* cxTreeList1 = nullptr;
    QTimer* Timer1 = nullptr; // one shot, 250 ms: brings the send commands up to date

    int bid_type = 0;
    int type_market = 0;
    int id_session = 0;

    bool hasRows() const;
    bool hasFocusedRow() const;
    // The cell of the focused row in the column with that index; an invalid value without one.
    QVariant focusedCell(int column) const;
};

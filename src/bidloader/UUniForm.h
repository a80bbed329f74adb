#pragma once

#include <QVariant>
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
    // The form of that bid type and market type; editing 1 makes the rows editable.
    TUniForm(int bidType, int typeMarket, int editing, QWidget* parent);

    QTreeView* cxTreeList1 = nullptr;
    QTimer* Timer1 = nullptr; // one shot, 250 ms: brings the send commands up to date

    int bid_type = 0;
    int type_market = 0;
    int id_session = 0;
    int editing = 0;
    QVariant vAnalog; // the analog flag of the bid type; null when the exchange gave none

    // Whether the tree has at least one column shown.
    bool hasVisibleColumn() const;
    // Shows or hides the column of that template name (without regard to case) and its band.
    void setColumnShown(const QString& name, bool shown);
    // The buyer columns of the address-deal stage follow the session's stage.
    virtual void SetFirmsBuyerColumn();

    bool hasRows() const;
    bool hasFocusedRow() const;
    // The cell of the focused row in the column with that index; an invalid value without one.
    QVariant focusedCell(int column) const;
};

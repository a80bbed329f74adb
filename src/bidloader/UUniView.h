#pragma once

#include <QWidget>

class QAbstractButton;
class QComboBox;
class QTreeView;

// The current-bids view of the chosen session. The main window reads its filter row and bid tree,
// repaints the tree, drives the deposit button and the deposit window, and has its panels follow
// the window's size.
class TUniView : public QWidget {
    Q_OBJECT
public:
    explicit TUniView(QWidget* parent = nullptr);
    // A view of bids of that type and market type; clientGrid selects the template columns of the
    // client grid.
    TUniView(int bidType, int typeMarket, int clientGrid, QWidget* parent = nullptr);

    int bid_type = 0;
    int type_market = 0;
    int client_grid = 0;

    QComboBox* cbxNaprav = nullptr; // trading direction
    QComboBox* cbxView = nullptr; // view kind
    QTreeView* cxTreeList1 = nullptr; // the one-row filter line
    QTreeView* cxDBTreeList1 = nullptr; // the bid tree
    QAbstractButton* depositBtn = nullptr;
    QWidget* depositForm = nullptr; // made on first use of the deposit button
    int iDepositBtnVFirst = 0;

    bool filterRowHasNode() const;
    bool bidTreeHasRows() const;

    // The window was maximised or resized: lay the filter, bid-tree and detail panels out again.
    virtual void realignPanels();
    // The window was restored: the trees compute their sizes afresh.
    virtual void resetTreeSizes();
};

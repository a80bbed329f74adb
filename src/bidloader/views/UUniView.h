#pragma once

#include "bidloader/views/ViewTemplate.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class DepositButton;
class DropDownCombo;
class LotInfoPanel;
class LotInfoToggle;
class MainWindowRequests;
class QModelIndex;
class QSplitter;
class QTreeView;
class Tdata_Mod;
class ViewBidsModel;
class ViewColumns;
class ViewFilterLine;
class ViewPageBar;
struct LotInfoSubject;
struct SessionState;
struct WindowContext;

// The bids of one trading session, one page at a time: a two-level tree of lots and sub-lots whose
// columns come from the exchange's view template, a filter line above it, the choice of direction,
// view kind and page size, a paging bar with counters, and the lot information panel. The view reads
// the program's state, reaches the main window only through the window set's context and asks the
// exchange through the data module it is given. The main window drives it through the calls below.
class TUniView : public QWidget {
    Q_OBJECT
public:
    // A view without template columns: nothing is asked of the exchange until a template is given.
    explicit TUniView(const WindowContext& context, QWidget* parent = nullptr);
    // A view with the columns of the exchange's view template for that client grid. bidType and
    // typeMarket are kept but not used.
    TUniView(
        int bidType, int typeMarket, int clientGrid, const WindowContext& context, QWidget* parent = nullptr);
    ~TUniView() override;

    // What the view was made for.
    int bidType() const { return bid_type; }
    int typeMarket() const { return type_market; }
    int clientGrid() const { return idClientGridNumber; }

    // Loads page 1 for the chosen direction, view kind and filters.
    virtual void GetFirstPage(int id_session, int id_trader);
    // Identifiers of the focused lot for editing: its own "id_good" twice for a lot with sub-lots,
    // its "id_good" and "" for a lone lot, the lot's "id_good" twice for a sub-lot.
    void GetLotIdGoods(QString& sIdGood, QString& sAddGood) const;
    // The lot to focus after the focused one is deleted: the next lot, else the previous; -1 for none.
    void GetFocusBeforeDel(int& iIdGood) const;
    void SetFocusAfterDel(int iIdGood);
    // "id_good" of the focused row; -1 without one.
    int focusedGood() const;
    // The goods-group code ("id_stat_group") of the focused row; empty without one.
    QString focusedGoodsGroup() const { return focusedValue(QStringLiteral("id_stat_group")).toString(); }
    // Asks the exchange to delete the focused lot (the lot of a focused sub-lot) of the signed-in
    // trader id_trader, and tells the user what it answered. A lot of another trader is refused here
    // and nothing is sent. True when the exchange deleted the lot; false when nothing was focused or
    // the lot stays or whether it went is unknown (the request went out and no answer came: the user
    // is told so). Any other failure of the request is reported ("Ошибка при удалении лота!") and
    // thrown on.
    bool DelDBLot(int id_trader);
    // Hides the lot information panel.
    void CloseVg();

    // What the main window reads and asks.
    bool filterRowHasNode() const;
    bool bidTreeHasRows() const;
    QString viewKindText() const;
    // The search window's jump: direction, "Все заявки" and the goods name in the second filter cell.
    void showGoodsOfDirection(const QString& direction, const QString& goodsName);
    void repaintBids();
    // The deposit button and its window, which follow what the main window tells them.
    DepositButton& deposit() { return *m_deposit; }

    // The window was maximised or resized: lay the filter, bid-tree and detail panels out again.
    virtual void realignPanels();
    // The window was restored: the trees compute their sizes afresh.
    virtual void resetTreeSizes();

protected:
    // The focused row's value of that field; Null without a focused row.
    QVariant focusedValue(const QString& field) const;
    // The head of the view-parameter string (the archive view builds it the same way).
    virtual QString BuildParamsHead() const;
    // The session type of the shown bids.
    virtual QVariant GetSessionType() const;
    // The view-kind list opens.
    virtual void cbxViewPropertiesInitPopup();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // What the window set gave the view: the program's state, the main window, the data module.
    const SessionState& m_session;
    MainWindowRequests& m_mainWindow;
    Tdata_Mod& m_data;

    // 1 in the archive view: every request carries the archive flag "YES".
    int iGetFromArch = 0;
    // Controls the archive view changes: its own view kinds, no deposit button.
    DropDownCombo* cbxView = nullptr; // view kind
    DepositButton* m_deposit = nullptr;

private:
    void buildForm();
    void BuildColumns();

    void buildParams();
    void GetBidCount();
    // Loads the current page; gives the first row's analog value (what decides the analog column).
    QVariant LoadPage();

    void cbxNapravPropertiesInitPopup();
    void cbxNapravPropertiesCloseUp();

    QModelIndex focusedIndex() const;
    bool isCollapsedParent(const QModelIndex& index) const;
    LotInfoSubject lotInfoSubject() const;

    DropDownCombo* cbxNaprav = nullptr; // trading direction
    DropDownCombo* cbxPageSize = nullptr;
    ViewFilterLine* m_filterLine = nullptr;
    QTreeView* cxDBTreeList1 = nullptr; // the bid tree
    ViewPageBar* m_pageBar = nullptr;
    LotInfoPanel* Panel4 = nullptr;
    LotInfoToggle* m_lotInfo = nullptr;
    std::unique_ptr<ViewColumns> m_columns;

    QString sParams;
    int bid_type = 0; // kept, not used
    int type_market = 0; // kept, not used
    // Session and trader of the latest GetFirstPage.
    int id_session_view = 0;
    int id_trader_view = 0;
    int idClientGridNumber = 0;
    int iFirstExpand = 1;
    ViewBidsModel* m_bidsModel = nullptr;
    QSplitter* Splitter1 = nullptr;
};

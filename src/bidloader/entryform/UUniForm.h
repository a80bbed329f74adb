#pragma once

#include "bidloader/entryform/DictionarySource.h"
#include "bidloader/entryform/UniCell.h"
#include "bidloader/entryform/UniColumn.h"
#include "bidloader/entryform/frames/LotFrameLookup.h"
#include "bidloader/entryform/frames/LotFrameRows.h"

#include <QList>
#include <QModelIndex>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class ConsigneeStore;
class EntryCellRules;
class EntryRules;
class LotFrame;
class LotWireForm;
class QLabel;
class QMenu;
class QTimer;
class LotRowsModel;
class MainWindowRequests;
class Tdata_Mod;
struct SessionState;
struct WindowContext;
class LotTreeView;

// Local number of the next lot; 1 at start-up. Lots take their "id_good" from it.
extern int iNodeCounter;

// The bid-entry form of one goods group: the table in which a broker prepares bids. Its columns
// come from the exchange's bid template of (bid type, market type), one per template row, each with
// the editor, width, visibility and rules the row gives. Lots are top rows, positions their
// children. Dictionary columns ask the exchange for their lists with the focused row as context.
//
// The form reads the program's state and asks the main window through the window set's context,
// and asks the exchange through the data module it is given.
class TUniForm : public QWidget, public LotFrameLookup, private LotFrameRows, private DictionarySource {
    Q_OBJECT
public:
    // The finance source's name (a dictionary column) and its ID, the column after it.
    static constexpr int kFinanceNameColumn = 58;
    static constexpr int kFinanceIdColumn = 59;

    // An empty form with no template, for windows that only host it.
    explicit TUniForm(const WindowContext& context, QWidget* parent = nullptr);
    // Builds the form of that bid type and market type from the exchange's template. A template the
    // form cannot use throws UniTemplateError (with a message for the user) and no form is made;
    // failures of the exchange propagate as they come. `editing` is kept, not consulted. The lots
    // sent take their consignees from `consignees`; without a store they carry none.
    TUniForm(int bidType, int typeMarket, int editing, const WindowContext& context,
        const ConsigneeStore* consignees = nullptr, QWidget* parent = nullptr);
    ~TUniForm() override;

    // What the form was made for and what it read of the exchange when made.
    int bidType() const { return bid_type; }
    // The market type of the form's requests: the one chosen when it last asked for a list.
    int typeMarket() const { return type_market; }
    int idSession() const { return id_session; }
    int editingRows() const { return editing; }
    // The "name" of dictionary "93" for the bid type; invalid (Null) when it has none.
    QVariant analog() const { return vAnalog; }
    // Delivery conditions whose additional condition comes from its list.
    QString deliveryConditions() const { return sDelivery; }
    // The rules of the columns, one per column at its index.
    const QList<TMyRecord>& records() const { return lRecord; }
    // The last finance-source list: name, code, name, code…
    QStringList financeSources() const { return saArrayFinace; }
    // A precision look-up has started and not finished.
    bool precisionLookUpPending() const { return iRecordIndx != -1; }
    // The start price was replaced by the minimum and the user not yet told.
    bool priceWasChanged() const { return iPriceWasChanged != 0; }

    // --- what the main window asks of the form ---
    bool hasVisibleColumn() const;
    // Shows or hides the column of that template name (without regard to case).
    void setColumnShown(const QString& name, bool shown);
    virtual void SetFirmsBuyerColumn();
    bool hasRows() const;
    bool hasFocusedRow() const;
    // The cell of the focused row in the column with that index; an invalid value without one.
    QVariant focusedCell(int column) const;
    // The lot of the focused row: the row itself, or the lot of a focused position; invalid without
    // one.
    QModelIndex focusedLot() const
    {
        const QModelIndex row = focusedRow();
        return row.parent().isValid() ? row.parent() : row;
    }
    // The finance source of the focused row (its ID column); empty without one.
    QString focusedFinanceSource() const { return focusedCell(kFinanceIdColumn).toString(); }
    // Brings the main window's send commands up to date a moment later (once, however often asked).
    void scheduleSendStateUpdate();
    bool sendStateUpdatePending() const;
    // Some lot is marked for the batch send.
    bool anyLotChecked() const;
    // The add command: with no row focused or a lot focused, a new lot; with a position focused, a
    // new position of that position's lot, given the lot's values and focused.
    void AddRow();
    // Deletes the focused row: a lot with its positions and its payment terms, or a position.
    void DelNode();
    // Takes the lot stored at the exchange as a new local lot: its rows, its records in the frames
    // (the payment terms) and its consignees. sFromOff is empty for a lot of a current session. The
    // whole answer is checked first: a lot the form cannot hold, or a second lot in the
    // address-deal stage, is refused with a message and the form stays as it was. False then.
    bool GetDBEditLot(
        const QString& sIdGood, const QString& sAddGood, const QString& sIsMyLot, const QString& sFromOff);

    // --- rows and columns ---
    LotRowsModel* model() const { return lot_rows; }
    // The column of that template name, without regard to case; -1 when absent.
    int columnIndex(QStringView name) const;
    int columnCount() const;
    // A new lot at the end with its local identifier and its payment-terms record, focused.
    QModelIndex addLot();
    // A new empty position at the end of the lot, which is shown expanded.
    QModelIndex addPosition(const QModelIndex& lot);
    // Copies the lot-level columns of the lot into each of its positions; where a position's value
    // changes, its dependants are emptied, and each position's prices are worked out again.
    void SetNodeValues(const QModelIndex& lot);
    // The cell of column `name` (or index) in `row`; Unset when the row or column is absent.
    UniCell cell(const QModelIndex& row, int column) const;
    UniCell cell(const QModelIndex& row, QStringView name) const { return cell(row, columnIndex(name)); }
    // Writes a cell; a row or column that is absent is no change.
    void setCell(const QModelIndex& row, int column, const UniCell& value);
    void setCell(const QModelIndex& row, QStringView name, const UniCell& value)
    {
        setCell(row, columnIndex(name), value);
    }
    // The row indicator of lot `lot`: its 1-based number and whether the exchange numbered it.
    struct Indicator {
        QString text;
        bool numbered = false;
    };
    Indicator lotIndicator(int lot) const;
    // The rules the cell editors follow; only a form made from a template has them.
    const EntryCellRules& cellRules() const;

    // --- dictionaries and dependent lists ---
    void GetNsiData1(int indx);
    void LoadComboFinanceFirmCargo();
    static QString setPureOkrb(const QString& sOkrb);
    // Empties every direct and indirect dependant of `column` in `row` (the focused row when
    // invalid), the deepest first, with the code columns of dictionary dependants.
    void ClearDependants(int column, const QModelIndex& row = {});
    // The lot's wire form for the form's columns.
    LotWireForm wireForm() const;
    // The row as (field id, value) pairs in column order, the service columns written first.
    QStringList AppendRowData(const QModelIndex& row);

    // --- sending ---
    // What became of one lot sent to the exchange.
    struct SendOutcome {
        // Unanswered: the lot went out whole and no answer came, so it may be on the exchange.
        enum Kind { Accepted, Refused, Failed, Unanswered };
        Kind kind = Failed;
        QString ErrorMes; // the exchange's reason when it refused the lot
        QString StrGZ; // what the exchange says of an accepted lot
        // The text the user reads of it.
        QString message() const;
    };
    // The send command: after the user's confirmation, the lot of the focused row goes to the
    // session now chosen and the outcome is shown.
    void SendBid();
    // Sends every marked lot to session viIdSession, one log line per lot, and returns the totals
    // line (lots left without an answer are counted apart, not as refused); the log first gets the
    // time. Returns an empty text at once without a mark column or
    // without a row.
    QString SendBidsPacket(int viIdSession, const std::function<void(const QString&)>& AddPacketLog);
    // Sends the lot to that session through WriteLot. An accepted lot keeps the service columns it
    // was sent with; a refused, failed or unanswered one is left exactly as it was. Never throws.
    SendOutcome SendLotToSession(const QModelIndex& lot, int session);

    // --- prices ---
    void setPrices(const QModelIndex& row = {});
    void SetAddrQuotaPrice();

    // --- frames (one per popup kind, made with the form) ---
    // The frame of editor kind 10, 11 or 13; nullptr for other kinds.
    LotFrame* lotFrame(EditorKind kind) const;
    LotFrameTarget lotFrameFor(const QModelIndex& cell) const override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The rules follow edits with the form's dictionaries, prices and columns.
    friend class EntryRules;

    void buildView();
    void buildPopupMenu();
    void followRows();
    void createFrames();
    // LotFrameRows: what the frames read and write of the rows beside their cell.
    QVariant rowValue(const QModelIndex& row, QStringView column) const override;
    void writeRowValue(const QModelIndex& row, QStringView column, const QVariant& value) override;
    void recomputePrices(const QModelIndex& row) override;
    QList<LotFrame*> lotFrames() const;
    // Gives a new lot its record in every frame (its payment terms, for one); a lot taken out of the
    // table takes its records with it.
    void addLotRecords(int lotKey);
    // Takes the records of lots firstLot..lastLot out of the frames' stores.
    void removeLotRecords(int firstLot, int lastLot);
    void followLotRemovals();
    void BuildColumnsFromTemplate();
    void applyColumns();
    void readAnalog();
    void reportLotCount();
    const UniColumnSpec* columnSpec(int column) const;
    QModelIndex focusedRow() const;
    void focusRow(const QModelIndex& row);
    int addNodeCount();
    // The columns on show, in column order.
    QList<int> visibleColumns() const;

    // Rows of a lot, marks for the batch send and the send commands that follow them.
    void AddChildRow(const QModelIndex& lot);
    void CheckBoxChange(const QModelIndex& cell);
    // Writes the mark of every row, lots and positions.
    void markAllRows(bool checked);
    void Timer1Timer();
    void UpdateSendCommands();
    void pickupClick();
    void clearClick();
    // Opens the popup menu at `pos` of the table, unless no row is shown.
    void PopupActionBar1Popup(const QPoint& pos);
    void FormShow();
    void cxTreeList1Collapsed(const QModelIndex& lot);
    void cxTreeList1Expanded(const QModelIndex& lot);
    void cxTreeList1FocusedNodeChanged(const QModelIndex& current);
    // Commits an open editor of a row of the lot.
    void endLotEditing(const QModelIndex& lot);

    // DictionarySource: the lists of the form's list editors.
    Access openList(const QModelIndex& cell) override;
    Entries listFor(int column, const QModelIndex& row) override;

    void LoadCombo(int indx);
    void setAutomatic();
    void SetIdTradeAnaloguesField();
    bool checkCanDelivHandEdit() const;
    void ReloadDependentLists(int firstVisible, int lastVisible);
    void SetServiceColumns(const QModelIndex& row);
    // The row's cells as they go to the exchange: its own cells with the service columns written.
    QList<UniCell> rowWithServiceColumns(const QModelIndex& row) const;
    bool acceptsTypedText(int column) const;
    QStringList requestDictionary(int column, const QModelIndex& row);
    void lookUpPrecision(const QModelIndex& row, int precisionColumn);
    void ClearCell(const QModelIndex& row, int column);
    void AutoFillSingleEntry(const QModelIndex& row, int column);
    bool nameGoodGateClosed(const QModelIndex& row) const;
    void followFinanceSource(const QModelIndex& row);
    QString SetAnalogValue(const QString& direction) const;
    bool IsPlaceAllowed(const QModelIndex& row, const QString& code) const;
    bool GetAddrQuotaPrice(const QModelIndex& row);
    QString exactName(int column) const;

    LotTreeView* cxTreeList1 = nullptr;
    LotFrame* uslPost = nullptr; // delivery period
    LotFrame* uslOpl = nullptr; // payment terms
    LotFrame* addrVol = nullptr; // addresses and volumes

    int bid_type = 0;
    int type_market = 0;
    int id_session = 0; // the session chosen when the form was made
    int editing = 0; // kept, not consulted
    QVariant vAnalog;

    QStringList saArray; // the last list received: name, code, name, code…
    QStringList saArrayFinace; // the last finance-source list
    QList<TMyRecord> lRecord; // one per column, at the column's index
    QStringList wstr_arr; // the flat (field id, value) array of the last row prepared
    int iRecordIndx = -1; // a pending precision look-up: absolute row index, -1 when none
    int iColumnIndx = -1; // … and its column
    int iPriceWasChanged = 0;
    QString sDelivery;

    const SessionState& session_state;
    const ConsigneeStore* consignee_store = nullptr;
    MainWindowRequests& main_window;
    Tdata_Mod& data_mod;
    LotRowsModel* lot_rows = nullptr;
    EntryRules* entry_rules = nullptr;
    QTimer* Timer1 = nullptr; // one shot, 250 ms
    QMenu* PopupActionBar1 = nullptr; // "Выделить все", "Очистить"
    QList<bool> typed_text_allowed; // per column, once a column was let take typed text it keeps it
};

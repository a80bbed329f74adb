#pragma once

#include "bidloader/entryform/UniCell.h"
#include "bidloader/entryform/UniColumn.h"

#include <QList>
#include <QModelIndex>
#include <QVariant>
#include <QWidget>

#include <memory>

class ConsigneeStore;
class EntryDictionaries;
class EntryRules;
class LotFrames;
class LotMarks;
class LotPrices;
class LotRecords;
class LotRowsModel;
class LotSender;
class LotTreeView;
class MainWindowRequests;
class StoredLotLoader;
class Tdata_Mod;
struct SessionState;
struct WindowContext;

// The bid-entry form of one goods group: the table in which a broker prepares bids. Its columns
// come from the exchange's bid template of (bid type, market type), one per template row, each with
// the editor, width, visibility and rules the row gives. Lots are top rows, positions their
// children. The form keeps the table and its rows, and wires them to the parts that do the work:
// the dictionaries, the prices, the rules, the lots' records and marks, the frames, the sender and
// the loader of stored lots.
//
// The form reads the program's state and asks the main window through the window set's context,
// and asks the exchange through the data module it is given.
class TUniForm : public QWidget {
    Q_OBJECT
public:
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
    int idSession() const { return id_session; }
    int editingRows() const { return editing; }
    // The rules of the columns, one per column at its index.
    const QList<TMyRecord>& records() const { return lRecord; }

    // --- the parts ---
    EntryDictionaries& dictionaries() const { return *m_dictionaries; }
    LotPrices& prices() const { return *m_prices; }
    LotRecords& lotRecords() const { return *m_records; }
    LotMarks& marks() const { return *m_marks; }
    // The frames, one per popup kind, made with the form.
    LotFrames& frames() const { return *m_frames; }
    LotSender& sender() const { return *m_sender; }
    StoredLotLoader& storedLots() const { return *m_storedLots; }
    // The rules of the cells; only a form made from a template has them.
    EntryRules& rules() const;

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
    // The add command: with no row focused or a lot focused, a new lot; with a position focused, a
    // new position of that position's lot, given the lot's values and focused.
    void AddRow();
    // Deletes the focused row: a lot with its positions and its payment terms, or a position.
    void DelNode();

    // --- rows and columns ---
    LotRowsModel* model() const { return m_hasTemplate ? m_rows : nullptr; }
    // The column of that template name, without regard to case; -1 when absent.
    int columnIndex(QStringView name) const;
    int columnCount() const;
    // A new lot at the end with its local identifier and its payment-terms record, focused.
    QModelIndex addLot();
    // A new empty position at the end of the lot, which is shown expanded.
    QModelIndex addPosition(const QModelIndex& lot);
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildView();
    void buildParts(QList<UniColumnSpec> columns, const QVariant& analog, const QString& deliveryConditions,
        int typeMarket, const ConsigneeStore* consignees);
    void followRows();
    void applyColumns();
    void reportLotCount();
    QModelIndex focusedRow() const;

    void AddChildRow(const QModelIndex& lot);
    void CheckBoxChange(const QModelIndex& cell);
    void FormShow();
    void cxTreeList1Collapsed(const QModelIndex& lot);
    void cxTreeList1Expanded(const QModelIndex& lot);
    void cxTreeList1FocusedNodeChanged(const QModelIndex& current);

    LotTreeView* cxTreeList1 = nullptr;

    int bid_type = 0;
    int id_session = 0; // the session chosen when the form was made
    int editing = 0; // kept, not consulted
    QList<TMyRecord> lRecord; // one per column, at the column's index

    const SessionState& m_sessionState;
    MainWindowRequests& m_mainWindow;
    Tdata_Mod& m_dataMod;
    // The rows: an empty table without columns for a form with no template, which shows none.
    LotRowsModel* m_rows = nullptr;
    bool m_hasTemplate = false;
    std::unique_ptr<LotRecords> m_records;
    std::unique_ptr<LotSender> m_sender;
    std::unique_ptr<EntryDictionaries> m_dictionaries;
    std::unique_ptr<LotPrices> m_prices;
    std::unique_ptr<StoredLotLoader> m_storedLots;
    std::unique_ptr<LotFrames> m_frames;
    EntryRules* m_rules = nullptr;
    LotMarks* m_marks = nullptr;
};

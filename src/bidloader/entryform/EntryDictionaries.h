#pragma once

#include "bidloader/entryform/DictionarySource.h"

#include <QList>
#include <QModelIndex>
#include <QStringList>
#include <QVariant>

class LotRowsModel;
class LotSender;
class LotTreeView;
class MainWindowRequests;
class QWidget;
class Tdata_Mod;
struct SessionState;
struct UniColumnSpec;

// The dictionary columns of the bid-entry form: the lists asked of the exchange with the row as
// context, what follows a choice (codes, dependants cleared, precision, single-entry lists filled)
// and the finance sources. It holds the last lists received.
class EntryDictionaries final : public DictionarySource {
public:
    // `analog` is the "name" of dictionary "93" for the bid type (invalid without one),
    // `deliveryConditions` the conditions whose additional condition comes from its list. Messages
    // are shown over `owner`.
    EntryDictionaries(QWidget& owner, LotRowsModel& rows, LotTreeView& view, LotSender& sender,
        const SessionState& session, MainWindowRequests& mainWindow, Tdata_Mod& data, int bidType,
        QVariant analog, QString deliveryConditions);

    // The "name" of dictionary "93" for a bid type and market type; invalid (Null) when it has none.
    static QVariant readAnalog(Tdata_Mod& data, int bidType, int typeMarket);

    QVariant analog() const { return vAnalog; }
    QString deliveryConditions() const { return sDelivery; }
    // The last finance-source list: name, code, name, code…
    QStringList financeSources() const { return saArrayFinace; }
    // A precision look-up has started and not finished.
    bool precisionLookUpPending() const { return iRecordIndx != -1; }

    // Asks the exchange for the list of column `indx` with the focused row as context.
    void GetNsiData1(int indx);
    void LoadComboFinanceFirmCargo();
    static QString setPureOkrb(const QString& sOkrb);
    // The goods' automatic fields: the classification code and its statistics code.
    void setAutomatic();
    // "Да" or "Нет" for a purchase, by the analog; empty for another direction.
    QString SetAnalogValue(const QString& direction) const;
    bool acceptsTypedText(int column) const;
    // A choice of the finance source shows or hides the consignees command.
    void followFinanceSource(const QModelIndex& row);
    // Writes the precision of the row's currency into `precisionColumn` and the column after it.
    void lookUpPrecision(const QModelIndex& row, int precisionColumn);
    // Empties every direct and indirect dependant of `column` in `row` (the focused row when
    // invalid), the deepest first, with the code columns of dictionary dependants.
    void ClearDependants(int column, const QModelIndex& row = {});
    // Loads the lists of the visible columns firstVisible..lastVisible (and of the precision) and
    // fills those with a single entry.
    void ReloadDependentLists(int firstVisible, int lastVisible);

    // DictionarySource: the lists of the form's list editors.
    Access openList(const QModelIndex& cell) override;
    Entries listFor(int column, const QModelIndex& row) override;

private:
    QModelIndex focusedRow() const;
    const UniColumnSpec* columnSpec(int column) const;
    QString exactName(int column) const;
    QStringList requestDictionary(int column, const QModelIndex& row);
    bool checkCanDelivHandEdit() const;
    bool nameGoodGateClosed(const QModelIndex& row) const;
    void ClearCell(const QModelIndex& row, int column);
    void AutoFillSingleEntry(const QModelIndex& row, int column);
    bool IsPlaceAllowed(const QModelIndex& row, const QString& code) const;

    QWidget& m_owner;
    LotRowsModel& m_rows;
    LotTreeView& m_view;
    LotSender& m_sender;
    const SessionState& m_session;
    MainWindowRequests& m_mainWindow;
    Tdata_Mod& m_data;
    int bid_type;
    QVariant vAnalog;
    QString sDelivery;
    QStringList saArray; // the last list received: name, code, name, code…
    QStringList saArrayFinace; // the last finance-source list
    int iRecordIndx = -1; // a pending precision look-up: absolute row index, -1 when none
    int iColumnIndx = -1; // … and its column
    QList<bool> m_typedTextAllowed; // per column, once a column was let take typed text it keeps it
};

#pragma once

#include <QDialog>

class QLabel;
class Tdata_Mod;
class QStandardItemModel;
class QTableView;

namespace dataset {
class ClientDataSet;
}
namespace rowfilter {
class RowFilterProxy;
}

// The consignees stored with a lot of the current-bids or archive view, read-only: who receives the
// goods, how much, where, from which source of finance and under which kind of contract, with the
// total volume and the number of consignees below. Made on the first use of the consignees command
// and shown modally.
class TCargoInf : public QDialog {
    Q_OBJECT
public:
    explicit TCargoInf(QWidget* parent = nullptr);

    // Takes the rows of the lot's consignees ("opGetFirmsCargoData"). ownBids: the lot was seen among
    // the user's own bids; then the contract kind is shown, and a finance source or contract kind
    // that the exchange did not confirm (its flag 0) is drawn in red.
    void setConsignees(const dataset::ClientDataSet& rows, bool ownBids);
    // Asks the exchange for the consignees of the viewed lot idGood (sFromOff "YES" from the
    // archive) and shows them modally; without any, the owner's user is told so.
    void showLot(Tdata_Mod& data, int idGood, int idTrader, const QString& sFromOff, bool ownBids);

    // Display text of a delivery volume: thousands groups, up to four decimals.
    static QString volumeText(double volume);

private:
    QTableView* GridCargoInfoDBTableView1 = nullptr;
    QStandardItemModel* dsGetFirmsCargoData_CDS = nullptr;
    rowfilter::RowFilterProxy* consignee_filter = nullptr; // what the filters keep of the list
    QLabel* footerCount = nullptr;
    QLabel* footerVolume = nullptr;
    QLabel* footerRecords = nullptr;
    QLabel* noDataLabel = nullptr; // "<Нет данных>" while the list is empty
};

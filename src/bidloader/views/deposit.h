#pragma once

#include <QWidget>

class QStandardItemModel;
class QTableView;
class Tdata_Mod;

namespace dataset {
class ClientDataSet;
}

// The deposit figures of the participant, or of each client of a broker, for the chosen session:
// minimum, calculated, free and blocked deposit with the currency. A window of the current-bids view,
// which makes it on the first use of its deposit button, shows it without modality and hides it;
// closing it only hides it.
class TdepositForm : public QWidget {
    Q_OBJECT
public:
    TdepositForm(Tdata_Mod& data, QWidget* parent);

    // Loads the figures of the trader and firm for the session; vsIdnaprav is the exchange's direction
    // code ("1" for a session of type 4, "2" otherwise).
    void GetDepositInfoData(int id_trader, int id_firm, int id_session, const QString& vsIdnaprav);
    // The list has at least one row.
    bool hasRows() const;
    // The window on show, centred on the screen the first time.
    void showFigures();

    // Display text of an amount column for the row's precision: the minimum and the calculated deposit
    // show "-" when empty, the free and the blocked deposit stay empty.
    static QString amountText(const QString& field, const QVariant& value, const QVariant& precision);

signals:
    // The user closed the window (it is hidden, not destroyed).
    void closed();
    // Another row was focused.
    void focusedRowChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillGrid();

    Tdata_Mod& data_module;
    dataset::ClientDataSet* DepositCDS = nullptr;
    QStandardItemModel* DepositDSR = nullptr;
    QTableView* cxGrid1 = nullptr;
    bool centred = false;
};

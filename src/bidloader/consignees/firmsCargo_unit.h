#pragma once

#include "bidloader/consigneebook/AvailableConsignee.h"
#include "bidloader/consigneebook/CargoRecord.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class ChosenCargoModel;
class ConsigneeStore;
class ConsigneeWorkbooks;
class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QToolButton;
class Tdata_Mod;
struct SessionState;

namespace rowfilter {
class RowFilterProxy;
}

// "Грузополучатели": the consignees of one lot. On the left those the exchange offers to the
// broker's firm, on the right those chosen for the lot, with volume, place, financing source and
// contract kind. The list is checked before it is kept in the consignee store; "Отмена" leaves the
// store as it was. Made once at start-up, shown modally for one lot at a time.
class TfirmsCargo : public QDialog {
    Q_OBJECT
public:
    TfirmsCargo(
        ConsigneeStore& store, Tdata_Mod& data, const SessionState& session, QWidget* parent = nullptr);
    ~TfirmsCargo() override;

    // Asks the exchange for the consignees available in the session that starts at sessionDate,
    // then shows the consignees of the lot `localId` (each given the lot's unit of measure). Returns
    // the lot's list as kept on "Сохранить", nothing on "Отмена". Failures of the exchange
    // propagate before the window shows.
    std::optional<QList<CargoRecord>> ShowForLot(
        int localId, const QString& unit, const QString& sessionDate);

    // The workbook rules of the two workbook buttons, which stay disabled without them.
    void setWorkbooks(ConsigneeWorkbooks* workbooks);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    QWidget* buildAvailableSide();
    QWidget* buildChosenSide();
    QWidget* buildButtons();
    void showLot();
    void updateFooter();

    // Adds the current available consignee; a firm already chosen is told only with warnings.
    void AddCargoItem(bool ShowWarnings);
    // The same for the available consignee of that row of the exchange's list.
    void addAvailable(int row, bool showWarnings);
    void btnAddCargoClick();
    void btnAddAllCargoClick();
    void btnDelCargoClick();
    void btnDelAllCargoClick();
    void BtnSaveCargoClick();
    void BtnCancelClick();
    void BtnSaveExcelClick();
    void BtnLoadExcelClick();
    void defaultsChanged();

    ConsigneeStore& m_store;
    Tdata_Mod& m_data;
    const SessionState& m_session;
    ConsigneeWorkbooks* m_workbooks = nullptr;

    int P_ID_GOOD_CARGO = 0; // the lot on show
    QString P_ED_IZM; // its unit of measure
    QList<AvailableConsignee> m_available;
    QList<FinanceSource> m_finance;
    QList<CargoRecord> m_chosen; // the lot's list while the window shows

    QStandardItemModel* m_availableModel = nullptr;
    ChosenCargoModel* m_chosenModel = nullptr;
    rowfilter::RowFilterProxy* m_availableFilter = nullptr; // what the filters keep of each list
    rowfilter::RowFilterProxy* m_chosenFilter = nullptr;
    QTableView* m_availableGrid = nullptr; // available consignees
    QTableView* cxGrid1DBTableView1 = nullptr; // chosen consignees
    QLabel* m_noDataLabel = nullptr;
    QLabel* m_cargoSumLabel = nullptr;
    QLabel* m_cargoCountLabel = nullptr;
    QComboBox* cbbDefaultFinance = nullptr;
    QComboBox* cbbDefaultDoc = nullptr;
    QToolButton* btnAddCargo = nullptr;
    QToolButton* btnAddAllCargo = nullptr;
    QToolButton* btnDelCargo = nullptr;
    QToolButton* btnDelAllCargo = nullptr;
    QPushButton* BtnSaveExcel = nullptr;
    QPushButton* BtnLoadExcel = nullptr;
    QPushButton* BtnSaveCargo = nullptr;
    QPushButton* BtnCancel = nullptr;
};

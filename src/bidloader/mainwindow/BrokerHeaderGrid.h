#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <QVariant>

class GridColumn;
class HeaderGridDelegate;
class QTableView;

// The main window's one-row header grid (`cxGrid1`): the trader and the firm, and for a broker the
// client it acts for, the agreement type and the firm branch. The client columns are hidden until
// shown; the grid widens with every column group it shows. Its cells are chosen, never typed: the
// client and the branch from the lists offered, the agreement type only while its list is offered.
class BrokerHeaderGrid : public QFrame {
    Q_OBJECT
public:
    explicit BrokerHeaderGrid(QWidget* parent);

    void showTrader(const QString& name, const QString& regNumber);
    void showFirm(const QString& name, const QString& regNumber);

    // The client a broker acts for; empty when none.
    QString clientText() const;
    void showClient(const QString& name, const QString& regNumber);
    // Empties the client, its registration number and the agreement type.
    void clearClient();
    void showAgreementType(const QString& text);
    void showBranch(const QString& name);
    void clearBranch();

    // The client, registration number and agreement columns, with the branch column when withBranch.
    void showClientColumns(bool withBranch);
    // Hides the client columns; a branch column shown goes too, its cell emptied. True when it was shown.
    bool hideClientColumns();
    bool branchColumnShown() const;
    // Shows or hides the branch column alone, the grid widened or narrowed by it.
    void setBranchColumnShown(bool shown);

    // What the lists of the cells offer.
    void offerClients(const QStringList& clients);
    // An empty item comes first when there are branches: choosing it chooses no branch.
    void offerBranches(const QStringList& branches);
    void offerAgreementChoice(bool offered);
    // The cells become choosable once a session is chosen.
    void allowChoices();
    void forbidChoices();

    // A stored lot's client and branch taken over: their cells shown with the values given, a branch
    // name that is Null (invalid) leaving its cell Null.
    void revealClient(const QString& name, const QString& regNumber);
    void revealBranch(const QVariant& name);
    // The branch column given up: hidden, the grid narrowed by it while wider than without the client.
    void withdrawBranchColumn();
    // Hides every column whose cell is Null: a cell never filled, as against one emptied.
    void setFirmColumnVisible();
    // Fits the grid to the columns shown.
    void setWidth();

signals:
    void clientListOpening();
    // text and row are the chosen item of the client list.
    void clientChosen(const QString& text, int row);
    void branchChosen(const QString& text);
    // The text of the client cell changed.
    void clientTextChanged(const QString& text);

private:
    QString cell(const GridColumn* column) const;
    // An invalid value makes the cell Null.
    void setCell(const GridColumn* column, const QVariant& value);
    QList<GridColumn*> columns() const;

    QTableView* m_table = nullptr;
    HeaderGridDelegate* m_delegate = nullptr;
    GridColumn* m_trader = nullptr;
    GridColumn* m_traderRegNumber = nullptr;
    GridColumn* m_firm = nullptr;
    GridColumn* m_firmRegNumber = nullptr;
    GridColumn* m_client = nullptr;
    GridColumn* m_clientRegNumber = nullptr;
    GridColumn* m_agreement = nullptr;
    GridColumn* m_branch = nullptr;
};

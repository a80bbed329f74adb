#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QTextEdit;
class Tdata_Mod;
namespace dataset {
class ClientDataSet;
}

// "Пакетная подача заявок": sends the lots marked for batch sending to several sessions. It lists
// the sessions the exchange offers for the session chosen in the main window; the user ticks some,
// and "Подать" sends the batch to each ticked session, in list order, through the call the window
// set gives it. Made once at start-up, shown without modality and hidden, never destroyed, when
// closed. Other windows reach it only through the calls below.
class TMultySessionsForm : public QWidget {
    Q_OBJECT
public:
    // Sends the batch of the bid-entry form on show to the session of that number and returns the
    // text of the send (its totals line). Per-lot results arrive in the log meanwhile.
    using SendToSession = std::function<QString(int idSession)>;

    // The sessions are asked of the exchange through the data module, for the session that its
    // sessions_CDS has current (the one chosen in the main window).
    TMultySessionsForm(Tdata_Mod& data, SendToSession sendToSession, QWidget* parent = nullptr);
    ~TMultySessionsForm() override;

    // Reloads the sessions offered for the batch send (another session was chosen).
    void ReloadSessions();
    // Shows the window in its normal state with an empty log (the batch command).
    void ShowWithEmptyLog();
    // Hides the window and empties its log of the batch send (no goods group to send for).
    void HideAndClearLog();
    // Unticks every session, disables "Подать" and empties the log (the last row of the bid-entry
    // form went).
    void ClearTicksAndLog();
    // A line of the log: the exchange's texts among it are shown as they are, never as markup.
    void AppendLog(const QString& line);
    // The bid-entry form says whether there is a batch to send.
    void EnableSend(bool enabled);
    // How often the sessions were reloaded since the window was made.
    int loadCount() const { return iLoadCount; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGrid();
    QWidget* buildButtons();
    // Wide enough for every column of the session list whole, beside the buttons.
    QSize firstSize() const;
    void LoadMultySessions(const QString& nameSession, const QVariant& idTypeSession);
    QStandardItem* tickOf(int row) const;
    // Sets every tick without counting it as the user's.
    void setAllTicks(bool ticked);

    void load_BtnClick();
    void exec_BtnClick();
    void clear_BtnClick();
    void pickupClick();
    void exit_BtnClick();
    void check_ColumnPropertiesChange(QStandardItem* item);

    Tdata_Mod& data_mod;
    SendToSession send_to_session;
    int iLoadCount = 0;
    int iCheckCount = 0;
    bool ticks_set_by_window = false;

    dataset::ClientDataSet* getMultySess_CDS = nullptr;
    QStandardItemModel* multySess_CDS = nullptr; // the local copy the grid shows, with the ticks
    QTableView* cxGrid1DBTableView1 = nullptr;
    QTextEdit* cxRichEdit1 = nullptr; // the log of the batch send
    QPushButton* load_Btn = nullptr;
    QPushButton* exec_Btn = nullptr;
    QPushButton* exit_Btn = nullptr;
    QPushButton* clear_Btn = nullptr;
    QWidget* button_bar = nullptr;
    QAction* pickup = nullptr;
    QAction* clear = nullptr;
};

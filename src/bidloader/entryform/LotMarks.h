#pragma once

#include <QObject>

class LotRowsModel;
class LotTreeView;
class MainWindowRequests;
class QMenu;
class QModelIndex;
class QPoint;
class QTimer;
class QWidget;

// The marks of the bid-entry form's lots for the batch send: a lot's mark reaching its positions,
// the popup menu and the keys that mark or clear every row, and the main window's send commands
// that follow the marks.
class LotMarks : public QObject {
    Q_OBJECT
public:
    // The popup menu is made over `form`, for the rows of `view`.
    LotMarks(QWidget& form, LotRowsModel& rows, LotTreeView& view, MainWindowRequests& mainWindow);

    // Some lot is marked.
    bool anyLotChecked() const;
    // Brings the main window's send commands up to date a moment later (once, however often asked).
    void scheduleSendStateUpdate();
    bool sendStateUpdatePending() const;
    void UpdateSendCommands();
    // The user toggled the mark of a row: a lot's mark reaches its positions.
    void markToggled(const QModelIndex& cell);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hasColumns() const;
    // Writes the mark of every row, lots and positions.
    void markAllRows(bool checked);
    void Timer1Timer();
    void pickupClick();
    void clearClick();
    // Opens the popup menu at `pos` of the table, unless no row is shown.
    void PopupActionBar1Popup(const QPoint& pos);

    LotRowsModel& m_rows;
    LotTreeView& m_view;
    MainWindowRequests& m_mainWindow;
    QTimer* Timer1; // one shot, 250 ms
    QMenu* PopupActionBar1; // "Выделить все", "Очистить"
};

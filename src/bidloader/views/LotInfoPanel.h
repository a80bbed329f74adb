#pragma once

#include "bidloader/views/LotInfoRows.h"

#include <QWidget>

class QTimer;
class QTreeWidget;

// The panel at the right of a bid view with the details of the focused lot: the participant list
// (shown only for the own-bids and participant view kinds) above the lot's fields.
class LotInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit LotInfoPanel(QWidget* parent = nullptr);

    void setLotRows(const QList<LotInfoRow>& rows);
    void setParticipantRows(const QList<LotInfoRow>& rows);
    void clearLotRows();
    void setParticipantShown(bool shown);
    // Shows `name` under the mouse for two seconds when the focused row of the lot list is the
    // classifier's and the mouse is over the list; at most once a second.
    void showClassifierHint(const QString& name);

signals:
    // Another row of the lot list was focused.
    void lotRowFocused();

private:
    QWidget* FirmNamePanel = nullptr;
    QTreeWidget* cxTreeList2 = nullptr; // participant
    QWidget* FullDataPanel = nullptr;
    QTreeWidget* cxTreeList3 = nullptr; // lot
    QTimer* Timer1 = nullptr; // hides the classifier hint
};

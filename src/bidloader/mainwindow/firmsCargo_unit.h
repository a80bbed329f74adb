#pragma once

#include <QDialog>

// The consignees of a lot in the bid-entry form. Made once at start-up, shown modally by the
// consignee command.
class TfirmsCargo : public QDialog {
    Q_OBJECT
public:
    explicit TfirmsCargo(QWidget* parent = nullptr);
};

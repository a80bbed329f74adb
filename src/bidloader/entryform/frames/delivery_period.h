#pragma once

#include "bidloader/entryform/frames/LotFrame.h"

class DropDownCombo;
class LotFrameRows;
class OptionalDateEdit;
class QComboBox;
class QLabel;
class QPushButton;
class Tdata_Mod;
struct SessionState;

// When a lot is delivered: a delivery method (from registration, from a delivery date…), a term of
// that method, and where the method asks for them a start and an end date. The period lives in the
// row itself: the term and method texts with their codes ("stat_term", "stat_code_49",
// "delivery_method", "stat_code_50") and the two dates ("DELIVERY_DATE_BEGIN", "DELIVERY_DATE_END"),
// which the frame writes into the row it was opened on, of the form that hosts it; the cell shows
// the phrase the frame words. It sends nothing beside the rows and keeps no record of its own.
//
// "Сохранить" checks the dates against the session's start; only when the checks pass are the row's
// columns written and the phrase handed over. A failed check shows its message and leaves the frame
// open with what was chosen and typed.
class TdeliveryPeriod : public LotFrame {
    Q_OBJECT
public:
    TdeliveryPeriod(
        Tdata_Mod& data, const SessionState& session, LotFrameRows& rows, QWidget* parent = nullptr);

    std::optional<QString> cellText() const override;

protected:
    void loadForEdit(int lotKey, const LotEditContext& context) override;

private:
    void clearControls();
    void loadDelivMethods();
    void loadTerms();
    void loadFromMainGrid(const QModelIndex& row);
    void applyDateState();
    void setDateEdits(bool start, bool end);
    void methodChosen();
    void termListOpened();
    void termChosen();
    // The phrase of what is shown; empty after a failed check, whose message was shown.
    QString textPrepare();
    void saveToMainGrid(const QModelIndex& row);
    void save();

    Tdata_Mod& data_mod;
    const SessionState& session_state;
    LotFrameRows& lot_rows;
    QString phrase; // the phrase of the last save

    QComboBox* begin_period_Combo; // the delivery method
    DropDownCombo* delivery_period_Combo; // the term
    QLabel* start_date_Label;
    OptionalDateEdit* start_date_Edit;
    QLabel* end_date_Label;
    OptionalDateEdit* end_date_Edit;
    QPushButton* Button1; // "Сохранить"
    QPushButton* Button2; // "Отменить"
};

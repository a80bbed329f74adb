#pragma once

#include "bidloader/entryform/EntryCellRules.h"

#include <QObject>

class LotRowsModel;
class TUniForm;
class UniCell;
struct SessionState;

// The rules of the bid-entry form's cells. The editors read the cell rules through EntryCellRules;
// what follows an edit (the classification code, the goods' automatic fields, prices, codes of a
// choice, the precision of a currency, dependants cleared and dependent lists reloaded) is done
// here, as the model reports what the editors posted.
class EntryRules : public QObject, public EntryCellRules {
    Q_OBJECT
public:
    EntryRules(TUniForm& form, LotRowsModel& model, const SessionState& session);

    // Stops following edits: the form is closing, an editor that commits now only writes its cell.
    void stopFollowingEdits();

    const UniColumnSpec* columnSpec(int column) const override;
    bool acceptsTypedText(int column) const override;
    int currencyDecimals(const QModelIndex& cell) const override;
    bool cutsCurrencyDecimals(const QModelIndex& cell) const override;
    double currencyValueKept(const QModelIndex& cell, double value) const override;
    QString currencyText(const QModelIndex& cell) const override;
    bool editsVolumeInFrame(const QModelIndex& cell) const override;

private:
    void followEdit(const QModelIndex& cell);
    void followChoice(const QModelIndex& cell);
    void followListClosed(const QModelIndex& cell, const QString& text);
    void followTypedText(const QModelIndex& cell, const QString& text);
    // The cell of column `name` in the row of `cell`; Unset when the form has no such column.
    UniCell cellOf(const QModelIndex& cell, QStringView name) const;

    TUniForm& m_form;
    LotRowsModel& m_model;
    const SessionState& m_session;
};

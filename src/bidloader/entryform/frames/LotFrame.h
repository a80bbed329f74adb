#pragma once

#include <QFrame>
#include <QPersistentModelIndex>
#include <QStringList>

#include <functional>
#include <optional>

// The cell a frame edits: its row is the lot's top row or a position. A frame that reads or writes
// further columns of the row (the delivery period's codes and dates, the lot's volumes) reaches them
// through the index's model.
struct LotEditContext {
    QPersistentModelIndex cell;
    QString cellText; // the cell's text when the frame opened
};

// A drop-down frame of the bid table: it edits what the form keeps of a lot (its record, keyed by
// the local "id_good" of the lot's top row, or the lot's rows), and keeps nothing itself. A popup
// hosts the frame for one lot at a time: beginEdit() loads the lot into the controls; the frame's own
// "Сохранить" emits saved() once its checks pass (a failed check keeps the frame open), "Отменить" emits
// cancelled(). The host writes cellText() into the cell only after saved().
class LotFrame : public QFrame {
    Q_OBJECT
public:
    explicit LotFrame(QWidget* parent = nullptr);

    // Loads the lot and the row into the controls and forgets an earlier save. False when loading
    // failed (the exchange did not answer, say): the user has been told, and there is no edit.
    bool beginEdit(int lotKey, const LotEditContext& context);
    // The popup closed, either way.
    void endEdit();
    bool isEditing() const { return m_editing; }
    int editedLot() const { return m_lotKey; }
    const LotEditContext& editContext() const { return m_context; }
    // "Сохранить" was pressed and passed the frame's checks during this edit.
    bool wasSaved() const { return m_saved; }
    // The text the host writes into the cell after a save; none when the frame wrote the rows
    // itself.
    virtual std::optional<QString> cellText() const = 0;

signals:
    void saved();
    void cancelled();

protected:
    // Fills the controls from the lot's record and the row.
    virtual void loadForEdit(int lotKey, const LotEditContext& context) = 0;
    // The frame's "Сохранить" passed its checks: the record is stored, the host may write the cell.
    void finishSaved();
    // The frame's "Отменить": nothing is written.
    void finishCancelled();
    // Runs a step of the frame that the user started (a choice, a button): a failure ends the step
    // and reaches the user in the application's error box, never the event loop. False when it
    // failed.
    bool runStep(const std::function<void()>& step);

private:
    bool m_editing = false;
    bool m_saved = false;
    int m_lotKey = 0;
    LotEditContext m_context;
};

#pragma once

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <optional>

class FramePopupWindow;
class LotFrame;
class LotFrameLookup;

// A cell editor that drops its frame down below the cell (delivery period, payment terms, addresses
// and volumes). It shows the cell read-only. While the frame is down, the frame's window decides
// when editing ends, so the editor does not close when the focus moves into the frame or into a box
// the frame shows. finished() comes once: after the frame's save (result() then holds the text for
// the cell, if the frame gives one), its cancel, or the window's dismissal.
class FramePopupEditor : public QLineEdit {
    Q_OBJECT
public:
    FramePopupEditor(LotFrame& frame, int lotKey, const QModelIndex& cell, QWidget* parent);
    ~FramePopupEditor() override;

    void showPopup();
    // The window that shows the frame.
    QWidget* popup() const;
    std::optional<QString> result() const { return m_result; }

signals:
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(bool saved);
    // Ends the frame's edit and hides its window; false when it had ended already.
    bool release(bool saved);

    QPointer<LotFrame> m_frame;
    QPointer<FramePopupWindow> m_window;
    int m_lotKey;
    QPersistentModelIndex m_cell;
    bool m_open = false;
    std::optional<QString> m_result;
};

// Editor of the popup kind payment terms (11). The frame comes from the table's frame lookup; its text
// reaches the cell, through the model, only after the frame's save.
class UniPopupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    UniPopupDelegate(const LotFrameLookup& frames, QObject* parent);

    // A popup editor of the cell's frame, opening at once, whose end commits and closes it through
    // `delegate`; nullptr when the cell has no frame.
    static FramePopupEditor* openFrameEditor(const QAbstractItemDelegate& delegate,
        const LotFrameLookup& frames, const QModelIndex& index, QWidget* parent);
    // Shows the cell as the grid shows it in a frame's editor; false when `editor` is not one.
    static bool showCellInFrameEditor(QWidget* editor, const QModelIndex& index);

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    const LotFrameLookup& m_frames;
};

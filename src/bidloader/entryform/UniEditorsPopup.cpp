/*
 * Edits a grid cell through a frame dropped down below it. The delegate builds a read-only line
 * editor for the cell's frame and queues showPopup(), which begins the frame's edit and shows its
 * window. A save, a cancel or a dismissal then runs finish(), and finished() makes the delegate
 * commit the editor and close it. m_open is true only between showPopup() and release(), so an
 * edit ends once however many of these events arrive.
 */
#include "bidloader/entryform/UniEditorsPopup.h"

#include "bidloader/entryform/frames/FramePopupWindow.h"
#include "bidloader/entryform/frames/LotFrame.h"
#include "bidloader/entryform/frames/LotFrameLookup.h"

#include <QEvent>
#include <QTimer>

FramePopupEditor::FramePopupEditor(LotFrame& frame, int lotKey, const QModelIndex& cell, QWidget* parent)
    : QLineEdit(parent)
    , m_frame(&frame)
    , m_window(&FramePopupWindow::hosting(frame))
    , m_lotKey(lotKey)
    , m_cell(cell)
{
    setObjectName(QStringLiteral("PopupEditor"));
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
}

FramePopupEditor::~FramePopupEditor()
{
    // An editor destroyed while its frame is down still ends the frame's edit and hides the
    // window. It calls release() and not finish(), so the delegate gets no finished() for an
    // editor that is going away.
    release(false);
}

QWidget* FramePopupEditor::popup() const
{
    return m_window;
}

void FramePopupEditor::showPopup()
{
    if (!m_frame || !m_window || m_open)
        return;
    // Set before beginEdit(): if that returns false, finish(false) must get past the m_open check
    // in release(), or finished() would not come and the editor would stay in the cell.
    m_open = true;
    // Installed now, after the view's own filter, so this one sees the focus changes first.
    installEventFilter(this);
    if (!m_frame->beginEdit(m_lotKey, LotEditContext { m_cell, m_cell.data(Qt::DisplayRole).toString() })) {
        finish(false);
        return;
    }
    connect(m_frame, &LotFrame::saved, this, [this] { finish(true); });
    connect(m_frame, &LotFrame::cancelled, this, [this] { finish(false); });
    connect(m_window, &FramePopupWindow::dismissed, this, [this] { finish(false); });
    m_window->popUp(mapToGlobal(QPoint(0, height())), width());
}

void FramePopupEditor::finish(bool saved)
{
    if (release(saved))
        emit finished();
}

bool FramePopupEditor::release(bool saved)
{
    if (!m_open)
        return false;
    // Cleared before the calls below, so that if endEdit() or hide() leads back here, the second
    // call returns false and finished() is not emitted twice.
    m_open = false;
    removeEventFilter(this);
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    if (m_frame) {
        disconnect(m_frame, nullptr, this, nullptr);
        // Read before endEdit(), while the frame's edit is still on. A frame without cell text
        // leaves m_result empty, and setModelData() then writes nothing.
        if (saved)
            m_result = m_frame->cellText();
        m_frame->endEdit();
    }
    if (m_window)
        m_window->hide();
    return true;
}

// Returning true stops the event here, so the view's filter, which commits and closes an editor
// that loses focus, does not see it.
bool FramePopupEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The focus moved into the frame, or into a box the frame shows: the edit goes on.
    if (watched == this && m_open && event->type() == QEvent::FocusOut)
        return true;
    return QLineEdit::eventFilter(watched, event);
}

UniPopupDelegate::UniPopupDelegate(const LotFrameLookup& frames, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_frames(frames)
{
}

FramePopupEditor* UniPopupDelegate::openFrameEditor(const QAbstractItemDelegate& delegate,
    const LotFrameLookup& frames, const QModelIndex& index, QWidget* parent)
{
    const LotFrameTarget target = frames.lotFrameFor(index);
    if (!target.frame)
        return nullptr;
    auto* editor = new FramePopupEditor(*target.frame, target.lotKey, index, parent);
    if (target.maxLength > 0)
        editor->setMaxLength(target.maxLength);
    // Signals of the delegate: the view commits the editor (a save writes the cell) and closes it.
    auto* self = const_cast<QAbstractItemDelegate*>(&delegate);
    // The commit comes first because setModelData() reads result() from the editor, and closing
    // gives the editor up.
    QObject::connect(editor, &FramePopupEditor::finished, self, [self, editor] {
        emit self->commitData(editor);
        emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
    // Delayed until control is back in the event loop: the view places the editor over its cell
    // only after createEditor() returns, and showPopup() takes the window's position and width
    // from it. With the editor as context, the call is dropped if the editor is gone by then.
    QTimer::singleShot(0, editor, &FramePopupEditor::showPopup);
    return editor;
}

QWidget* UniPopupDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return openFrameEditor(*this, m_frames, index, parent);
}

bool UniPopupDelegate::showCellInFrameEditor(QWidget* editor, const QModelIndex& index)
{
    auto* popup = qobject_cast<FramePopupEditor*>(editor);
    if (!popup)
        return false;
    popup->setText(index.data(Qt::DisplayRole).toString());
    return true;
}

void UniPopupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    showCellInFrameEditor(editor, index);
}

void UniPopupDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Only a save of the frame gives a result; leaving the cell otherwise writes nothing.
    const auto* popup = qobject_cast<const FramePopupEditor*>(editor);
    if (popup && popup->result())
        model->setData(index, *popup->result());
}

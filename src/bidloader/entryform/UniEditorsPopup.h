#pragma once

#include "bidloader/entryform/UniColumn.h"
#include "bidloader/entryform/UniEditorsBase.h"

#include <QLineEdit>

class QFrame;

// A cell editor that drops a frame down below the cell (delivery period, payment terms, addresses
// and volumes). It shows the cell read-only; the frame writes the cell back only when its own
// "Сохранить" was pressed. Until the frames exist the drop-down shows the frame's name.
class FramePopupEditor : public QLineEdit {
    Q_OBJECT
public:
    FramePopupEditor(const QString& frameName, QWidget* parent);

    void showPopup();
    QFrame* popup() const { return m_popup; }

private:
    QFrame* m_popup;
};

// Editors of the popup kinds: delivery period (10) and payment terms (11).
class UniPopupDelegate : public UniDelegateBase {
    Q_OBJECT
public:
    using UniDelegateBase::UniDelegateBase;

    // The frame that edits cells of that editor kind ("TdeliveryPeriod", "TUslOplIntrnlNew",
    // "TAddrVolumeUnit").
    static QString frameName(EditorKind kind);
    // A popup editor of the frame, opening at once.
    static FramePopupEditor* openFrameEditor(const QString& frameName, int maxLength, QWidget* parent);

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

#include "bidloader/entryform/UniEditorsBase.h"

#include "bidloader/entryform/UUniForm.h"
#include "bidloader/entryform/UniCell.h"

#include <QPointer>
#include <QTimer>

void UniDelegateBase::post(const QModelIndex& index, const UniCell& value) const
{
    m_form.setCell(index.siblingAtColumn(0), index.column(), value);
    m_form.cxTreeList1Edited(index);
}

void UniDelegateBase::finishLater(QWidget* editor) const
{
    QPointer<QWidget> guarded(editor);
    QTimer::singleShot(0, const_cast<UniDelegateBase*>(this), [this, guarded] {
        if (!guarded)
            return;
        auto* self = const_cast<UniDelegateBase*>(this);
        emit self->commitData(guarded);
        emit self->closeEditor(guarded, QAbstractItemDelegate::NoHint);
    });
}

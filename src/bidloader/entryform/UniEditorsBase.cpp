/*
 * Carries values between the bid table's editors and the model: posting an edit, reading a cell,
 * reporting editor events and closing an editor.
 */
#include "bidloader/entryform/UniEditorsBase.h"

#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/UniCell.h"

#include <QPointer>
#include <QTimer>

void UniDelegateBase::post(QAbstractItemModel* model, const QModelIndex& index, const UniCell& value)
{
    // Null travels as an invalid QVariant.
    model->setData(index, value.value(), Qt::EditRole);
}

UniCell UniDelegateBase::cellOf(const QModelIndex& index)
{
    return index.data(LotRowsModel::CellRole).value<UniCell>();
}

void UniDelegateBase::report(const QModelIndex& index, const QVariant& value, int role)
{
    // The editor's own index is all a list event has; its model is the one the editor writes to.
    if (index.isValid())
        const_cast<QAbstractItemModel*>(index.model())->setData(index, value, role);
}

void UniDelegateBase::finishLater(QWidget* editor) const
{
    // The editor may be destroyed before the timer fires; the guard is then null and nothing is
    // emitted. Commit precedes close, since the commit still reads the editor.
    QPointer<QWidget> guarded(editor);
    QTimer::singleShot(0, const_cast<UniDelegateBase*>(this), [this, guarded] {
        if (!guarded)
            return;
        auto* self = const_cast<UniDelegateBase*>(this);
        emit self->commitData(guarded);
        emit self->closeEditor(guarded, QAbstractItemDelegate::NoHint);
    });
}

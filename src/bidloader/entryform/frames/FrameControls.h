#pragma once

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QString>

// Gives a frame's control its object name, by which the frame's tests find it, as it is made.
template<typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Commits and closes the editor still open on the current cell of `view`, as leaving the cell
// would: a button that saves may be pressed without the focus leaving the editor first.
inline void commitOpenEditor(QAbstractItemView& view)
{
    const QModelIndex current = view.currentIndex();
    QWidget* editor = current.isValid() ? view.indexWidget(current) : nullptr;
    QAbstractItemDelegate* delegate = editor ? view.itemDelegateForIndex(current) : nullptr;
    if (!delegate)
        return;
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

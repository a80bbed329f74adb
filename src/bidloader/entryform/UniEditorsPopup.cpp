#include "bidloader/entryform/UniEditorsPopup.h"

#include "bidloader/entryform/EntryCellRules.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

FramePopupEditor::FramePopupEditor(const QString& frameName, QWidget* parent)
    : QLineEdit(parent)
    , m_popup(new QFrame(this, Qt::Popup))
{
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
    m_popup->setObjectName(QStringLiteral("FramePopup"));
    m_popup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(m_popup);
    auto* name = new QLabel(frameName, m_popup);
    name->setObjectName(QStringLiteral("FrameName"));
    layout->addWidget(name);
}

void FramePopupEditor::showPopup()
{
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->resize(std::max(width(), 200), 120);
    m_popup->show();
}

QString UniPopupDelegate::frameName(EditorKind kind)
{
    switch (kind) {
    case EditorKind::DeliveryPeriod: return QStringLiteral("TdeliveryPeriod");
    case EditorKind::PaymentTerms: return QStringLiteral("TUslOplIntrnlNew");
    default: return QStringLiteral("TAddrVolumeUnit");
    }
}

FramePopupEditor* UniPopupDelegate::openFrameEditor(const QString& frameName, int maxLength, QWidget* parent)
{
    auto* editor = new FramePopupEditor(frameName, parent);
    editor->setObjectName(QStringLiteral("PopupEditor"));
    if (maxLength > 0)
        editor->setMaxLength(maxLength);
    QTimer::singleShot(0, editor, &FramePopupEditor::showPopup);
    return editor;
}

QWidget* UniPopupDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const UniColumnSpec* described = m_rules.columnSpec(index.column());
    if (!described)
        return nullptr;
    return openFrameEditor(frameName(described->kind), described->maxLength, parent);
}

void UniPopupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString());
}

void UniPopupDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // The frames write their results themselves, and only after "Сохранить".
}

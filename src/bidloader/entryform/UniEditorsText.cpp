/*
 * Edits the text-like cells of the grid with a widget chosen by the column's kind. createEditor()
 * builds it from the column's description, setEditorData() fills it with the text the cell
 * displays, and setModelData() posts the text only if it is writable, acceptable and changed. A
 * read-only column still opens an editor, in which the text can be selected but not altered.
 */
#include "bidloader/entryform/UniEditorsText.h"

#include "bidloader/entryform/EntryCellRules.h"
#include "bidloader/entryform/UniCell.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

namespace {

// A memo that takes no more than `limit` characters, whether typed or pasted.
class MemoEditor : public QPlainTextEdit {
public:
    MemoEditor(int limit, QWidget* parent)
        : QPlainTextEdit(parent)
    {
        // The limit is applied after each change and cuts the end of the whole text, not the
        // inserted part: ten characters pasted at the start of a full memo push out its last ten.
        // Text loaded by setEditorData() is cut in the same way.
        connect(this, &QPlainTextEdit::textChanged, this, [this, limit] {
            const QString text = toPlainText();
            if (text.size() <= limit)
                return;
            // The cut changes the text too; without the blocker it would run this handler again.
            const QSignalBlocker blocker(this);
            setPlainText(text.left(limit));
            // setPlainText() puts the cursor at the start, which would send further typing there.
            moveCursor(QTextCursor::End);
        });
    }
};

} // namespace

QWidget* UniTextDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const UniColumnSpec* described = m_rules.columnSpec(index.column());
    if (!described || described->kind == EditorKind::Label || described->kind == EditorKind::Check)
        return nullptr;
    if (described->kind == EditorKind::Memo) {
        auto* memo = new MemoEditor(memoLength, parent);
        memo->setObjectName(QStringLiteral("MemoEditor"));
        memo->setReadOnly(described->readOnly);
        return memo;
    }
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("TextEditor"));
    edit->setAlignment(Qt::AlignCenter);
    edit->setReadOnly(described->readOnly);
    if (described->maxLength > 0)
        edit->setMaxLength(described->maxLength);
    // The validator belongs to the line edit and goes with it. An empty mask leaves the field
    // free.
    if (described->kind == EditorKind::Mask && !described->editMask.isEmpty()) {
        // The whole text must match the server's pattern; a pattern that is not valid masks nothing.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(described->editMask));
        if (pattern.isValid())
            edit->setValidator(new QRegularExpressionValidator(pattern, edit));
    }
    return edit;
}

void UniTextDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // MemoEditor has no Q_OBJECT of its own, so it is recognised by its base class QPlainTextEdit.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->setPlainText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(text);
}

void UniTextDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QString text;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        if (memo->isReadOnly())
            return;
        text = memo->toPlainText();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // A validator lets a partly matching text stand while it is typed; such a text is dropped
        // here and the cell keeps its old value.
        if (edit->isReadOnly() || !edit->hasAcceptableInput())
            return;
        text = edit->text();
    }
    // Opening a cell and leaving it unchanged posts nothing.
    if (text == index.data(Qt::DisplayRole).toString())
        return;
    post(model, index, text.isEmpty() ? UniCell::null() : UniCell::of(text));
}

void UniTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base call fills the option from the index, so the alignment and wrapping below must come
    // after it or they could be overwritten.
    QStyledItemDelegate::initStyleOption(option, index);
    const UniColumnSpec* described = m_rules.columnSpec(index.column());
    if (described && described->kind == EditorKind::Check)
        option->displayAlignment = Qt::AlignCenter;
    if (described && (described->kind == EditorKind::Label || described->kind == EditorKind::Memo))
        option->features |= QStyleOptionViewItem::WrapText;
}

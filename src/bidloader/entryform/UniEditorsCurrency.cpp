#include "bidloader/entryform/UniEditorsCurrency.h"

#include "bidloader/entryform/EntryCellRules.h"
#include "bidloader/entryform/UniCell.h"
#include "bidloader/entryform/UniEditorsPopup.h"
#include "platform/FormatSettings.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <cmath>
#include <optional>

namespace {

// The number a currency editor holds: digits with an optional sign and at most `decimals` decimals;
// with no bound, any number of decimals.
QRegularExpression currencyPattern(std::optional<int> decimals)
{
    if (!decimals)
        return QRegularExpression(QStringLiteral("-?[0-9]*(,[0-9]*)?"));
    if (*decimals <= 0)
        return QRegularExpression(QStringLiteral("-?[0-9]*"));
    return QRegularExpression(QStringLiteral("-?[0-9]*(,[0-9]{0,%1})?").arg(*decimals));
}

} // namespace

UniCurrencyDelegate::UniCurrencyDelegate(
    const EntryCellRules& rules, const LotFrameLookup& frames, QObject* parent)
    : UniDelegateBase(rules, parent)
    , m_frames(frames)
{
}

QWidget* UniCurrencyDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const UniColumnSpec* described = m_rules.columnSpec(index.column());
    if (!described)
        return nullptr;
    if (m_rules.editsVolumeInFrame(index))
        return UniPopupDelegate::openFrameEditor(*this, m_frames, index, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("CurrencyEditor"));
    edit->setAlignment(Qt::AlignCenter);
    edit->setReadOnly(described->readOnly);
    // A value that is cut to its whole part is typed as any number, separator and decimals included:
    // the cut drops the decimals, never the separator.
    const bool cut = m_rules.cutsCurrencyDecimals(index);
    const int decimals = cut ? 0 : m_rules.currencyDecimals(index);
    edit->setValidator(new QRegularExpressionValidator(
        currencyPattern(cut ? std::nullopt : std::optional<int>(decimals)), edit));
    edit->setProperty("decimals", decimals);
    return edit;
}

void UniCurrencyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A volume edited in its frame shows what the grid shows, not the number cut to a typed one's
    // decimals.
    if (UniPopupDelegate::showCellInFrameEditor(editor, index))
        return;
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return;
    const platform::FormatSettings& format = platform::FormatSettings::global();
    const auto number = format.valueToFloat(index.data(Qt::EditRole));
    if (!number) {
        edit->setText(QString());
        return;
    }
    const int decimals = edit->property("decimals").toInt();
    QString text = format.formatNumber(*number, decimals);
    text.remove(format.thousandSeparator);
    edit->setText(text);
}

void UniCurrencyDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // A frame's editor is read-only: the frame wrote the rows.
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || edit->isReadOnly())
        return;
    // Only a real edit is written: the editor shows the value at the row's decimals, and a cell
    // merely opened keeps the value it holds.
    if (!edit->isModified())
        return;
    const platform::FormatSettings& format = platform::FormatSettings::global();
    const QString text = edit->text().trimmed();
    UniCell value = UniCell::null();
    if (!text.isEmpty() && text != QLatin1String("-")) {
        const auto number = format.textToFloat(text);
        if (!number)
            return;
        double kept = m_rules.currencyValueKept(index, *number);
        if (m_rules.cutsCurrencyDecimals(index))
            kept = std::trunc(kept);
        value = UniCell::of(format.floatToText(kept));
    }
    if (value == cellOf(index))
        return;
    post(model, index, value);
}

QString UniCurrencyDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    return QStyledItemDelegate::displayText(value, locale);
}

void UniCurrencyDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = m_rules.currencyText(index);
}

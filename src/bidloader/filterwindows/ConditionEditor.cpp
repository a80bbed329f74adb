/*
 * Turns a filter condition into editable controls and back again. The column decides the type, the
 * type decides the operators on offer, and the operator decides how many value boxes are visible,
 * so a change of column refreshes all three in that order. Reading the condition parses the texts
 * by the column's type and yields nothing if one of them is refused. Callers check for the empty
 * operator first, since it has no condition to read.
 */
#include "bidloader/filterwindows/ConditionEditor.h"

#include "bidloader/rowfilter/RowFilterProxy.h"
#include "platform/gui/MessageBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace rowfilter;

namespace {

// Item data of the empty operator entry. It is unrelated to the -1 of valueCount(), which marks an
// operator that takes a list.
constexpr int kNone = -1;
const QChar kListSeparator = u';';

// The box accepts free text, but NoInsert keeps typed values out of the list, which holds only
// values found in the column.
QComboBox* valueBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(12);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// Empty text and text above the length limit are refused before parsing, so an empty box makes the
// condition invalid.
std::optional<QVariant> valueOf(ValueType type, const QString& text)
{
    if (text.isEmpty() || text.size() > kMaxValueLength)
        return std::nullopt;
    return parseShownValue(type, text);
}

} // namespace

ConditionEditor::ConditionEditor(
    const RowFilterProxy& proxy, int column, bool columnChoice, bool withNone, QWidget* parent)
    : QWidget(parent)
    , m_proxy(proxy)
    , m_fixedColumn(column)
    , m_withNone(withNone)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (columnChoice) {
        m_column = new QComboBox(this);
        m_column->setObjectName(QStringLiteral("column"));
        const QList<FilterColumn>& columns = proxy.filterColumns();
        // The item data holds the real column index, because skipped columns shift the positions:
        // if column 0 is not filterable, column 1 stands at position 0. An unknown column falls
        // back to the first entry.
        for (int c = 0; c < columns.size(); ++c) {
            if (proxy.isFilterable(c))
                m_column->addItem(columns.at(c).caption, c);
        }
        m_column->setCurrentIndex(qMax(0, m_column->findData(column)));
        layout->addWidget(m_column);
    }
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("operator"));
    m_value = valueBox("value", this);
    m_and = new QLabel(QStringLiteral("и"), this);
    m_value2 = valueBox("value2", this);
    layout->addWidget(m_operator);
    layout->addWidget(m_value, 1);
    layout->addWidget(m_and);
    layout->addWidget(m_value2, 1);
    fillOperators();
    fillValues();
    showValues();
    if (m_column) {
        connect(m_column, &QComboBox::currentIndexChanged, this, [this] {
            fillOperators();
            fillValues();
            showValues();
        });
    }
    connect(m_operator, &QComboBox::currentIndexChanged, this, &ConditionEditor::showValues);
}

int ConditionEditor::column() const
{
    return m_column ? m_column->currentData().toInt() : m_fixedColumn;
}

void ConditionEditor::fillOperators()
{
    // The chosen operator survives a change of column if the new type offers it too; otherwise the
    // first entry is taken. Signals are blocked because refilling would run showValues() on
    // half-built lists, so callers run it themselves afterwards.
    const QVariant chosen = m_operator->currentData();
    const QSignalBlocker block(m_operator);
    m_operator->clear();
    if (m_withNone)
        m_operator->addItem(QString(), kNone);
    const ValueType type = m_proxy.filterColumns().at(column()).type;
    for (const Operator op : operatorsFor(type))
        m_operator->addItem(operatorText(op), int(op));
    m_operator->setCurrentIndex(qMax(0, m_operator->findData(chosen)));
}

void ConditionEditor::fillValues()
{
    const QStringList values = m_proxy.distinctValues(column());
    for (QComboBox* box : { m_value, m_value2 }) {
        // Clearing and refilling an editable box replaces its text, so what was typed is saved and
        // put back.
        const QString text = box->currentText();
        box->clear();
        box->addItems(values);
        box->setEditText(text);
    }
}

void ConditionEditor::showValues()
{
    const int data = m_operator->currentData().toInt();
    // A list operator counts -1 and so shows the first box alone, like an operator with one value.
    // Hidden boxes keep their text.
    const int count = data == kNone ? 0 : valueCount(Operator(data));
    m_value->setVisible(count != 0);
    m_and->setVisible(count == 2);
    m_value2->setVisible(count == 2);
}

void ConditionEditor::setCondition(const Condition& condition)
{
    // The column goes first: changing it refills the operators, among which the next line
    // searches. Without a column list condition.column is ignored and the fixed column stays in
    // force.
    if (m_column)
        m_column->setCurrentIndex(qMax(0, m_column->findData(condition.column)));
    m_operator->setCurrentIndex(qMax(0, m_operator->findData(int(condition.op))));
    QStringList shown;
    for (const QVariant& value : condition.values)
        shown << shownValue(value);
    if (valueCount(condition.op) == 2 && shown.size() == 2) {
        m_value->setEditText(shown.at(0));
        m_value2->setEditText(shown.at(1));
    } else {
        // Values 3 and 5 of a list are shown as "3;5"; a single value is shown without a
        // separator.
        m_value->setEditText(shown.join(kListSeparator));
    }
}

bool ConditionEditor::isNone() const
{
    return m_operator->currentData().toInt() == kNone;
}

std::optional<Condition> ConditionEditor::condition() const
{
    // Call this only when isNone() is false, because the empty entry's -1 is not an operator.
    const Operator op = Operator(m_operator->currentData().toInt());
    Condition result { column(), op, {} };
    const ValueType type = m_proxy.filterColumns().at(result.column).type;
    QStringList texts;
    switch (valueCount(op)) {
    case 0: break;
    case 2: texts << m_value->currentText() << m_value2->currentText(); break;
    case -1:
        // "3; 5" gives "3" and "5" after trimming, while "3;;5" has an empty piece and is refused
        // below. Only list pieces are trimmed; other values are parsed as typed.
        texts = m_value->currentText().split(kListSeparator);
        if (texts.size() > kMaxListValues)
            return std::nullopt;
        for (QString& text : texts)
            text = text.trimmed();
        break;
    default: texts << m_value->currentText();
    }
    // One refused value discards the whole condition, so a caller does not get a partly filled
    // one.
    for (const QString& text : std::as_const(texts)) {
        const std::optional<QVariant> value = valueOf(type, text);
        if (!value)
            return std::nullopt;
        result.values << *value;
    }
    return result;
}

void showInvalidValue(QWidget* parent)
{
    platform::MessageBox::show(parent, QStringLiteral("Неверное значение"), {}, platform::MsgIcon::Warning);
}

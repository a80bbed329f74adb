/*
 * Lays editable cells over a list's columns and keeps them in step with the proxy's column
 * filters. Typing goes straight to setColumnText(), while a pick from the drop-down goes through
 * chosen() to setColumnFilter(). filterChanged then leads to showConditions(), which derives the
 * cells' texts from the proxy, so the proxy holds the conditions and the cells only show them.
 * Apart from that, placeBoxes() follows the header's sections, the horizontal scroll and the row's
 * own size.
 */
#include "bidloader/filterwindows/GridFilterRow.h"

#include "bidloader/filterwindows/CustomFilterDialog.h"
#include "bidloader/rowfilter/FilterWords.h"
#include "bidloader/rowfilter/RowFilterProxy.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

using namespace rowfilter;

namespace {

// These are indices both into kChoices and into a cell's drop-down, so the two must keep the same
// order. FirstValue is 4, the first entry after the fixed ones; index 5 is the column's second
// value.
enum Choice { All, Custom, Blanks, NonBlanks, FirstValue };

const QStringList kChoices { QStringLiteral("(Все)"), QStringLiteral("(Выбор...)"),
    QStringLiteral("(Пустые)"), QStringLiteral("(НеПустые)") };

// A filter cell whose drop-down offers the column's values as they are when it opens.
class FilterCell : public QComboBox {
public:
    FilterCell(const RowFilterProxy& proxy, int column, QWidget* parent)
        : QComboBox(parent)
        , m_proxy(proxy)
        , m_column(column)
    {
        setEditable(true);
        // Otherwise Enter in a cell would add the typed text to the drop-down as an entry.
        setInsertPolicy(QComboBox::NoInsert);
        lineEdit()->setClearButtonEnabled(true);
        addItems(kChoices);
    }

    void showPopup() override
    {
        // Rebuilding the entries and setting the index to -1 changes the edit text, so it is kept
        // here and put back before the list opens.
        const QString text = currentText();
        {
            const QSignalBlocker block(this);
            // Removes the values of the previous opening and leaves the four fixed choices.
            while (count() > FirstValue)
                removeItem(FirstValue);
            addItems(m_proxy.distinctValues(m_column));
            setCurrentIndex(-1);
        }
        setEditText(text);
        QComboBox::showPopup();
    }

private:
    const RowFilterProxy& m_proxy;
    int m_column;
};

// What a cell shows of its column's conditions: the text typed, the value or choice picked, else
// the conditions in words.
QString cellText(const FilterNode& node, const QList<FilterColumn>& columns)
{
    // A single Contains or Equal condition shows just its value, so typing "abc" leaves "abc" in
    // the cell. Blank and NotBlank carry no value and show the choice's own text. A group or
    // another operator falls through to the words.
    if (!node.isGroup && node.condition.values.size() <= 1) {
        switch (node.condition.op) {
        case Operator::Contains:
        case Operator::Equal: return shownValue(node.condition.values.value(0));
        case Operator::Blank: return kChoices.at(Blanks);
        case Operator::NotBlank: return kChoices.at(NonBlanks);
        default: break;
        }
    }
    return filterWords(node, columns, false);
}

} // namespace

GridFilterRow::GridFilterRow(
    QAbstractItemView& view, QHeaderView& header, RowFilterProxy& proxy, const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_header(header)
    , m_proxy(proxy)
{
    setObjectName(name);
    for (int column = 0; column < proxy.columnCount(); ++column) {
        if (!proxy.isFilterable(column)) {
            // The null entry keeps m_boxes indexed by column number; loops over it have to skip
            // such entries.
            m_boxes.append(nullptr);
            continue;
        }
        auto* box = new FilterCell(proxy, column, this);
        box->setObjectName(QStringLiteral("%1_%2").arg(name).arg(column));
        box->setEditText(QString());
        // textEdited comes only from the user's edits, not from setEditText(), so showConditions()
        // can write a cell without its text coming back as a typed filter.
        connect(box->lineEdit(), &QLineEdit::textEdited, &proxy,
            [&proxy, column](const QString& text) { proxy.setColumnText(column, text); });
        connect(box, &QComboBox::activated, this, [this, column](int index) { chosen(column, index); });
        m_boxes.append(box);
    }
    connect(&proxy, &RowFilterProxy::filterChanged, this, &GridFilterRow::showConditions);
    QComboBox* first = nullptr;
    for (QComboBox* box : std::as_const(m_boxes))
        first = first ? first : box;
    // One cell's height serves for all; a list with no filterable column gets a row of no height.
    setFixedHeight(first ? first->sizeHint().height() : 0);
    connect(&header, &QHeaderView::sectionResized, this, &GridFilterRow::placeBoxes);
    connect(&header, &QHeaderView::sectionMoved, this, &GridFilterRow::placeBoxes);
    connect(&header, &QHeaderView::geometriesChanged, this, &GridFilterRow::placeBoxes);
    connect(view.horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridFilterRow::placeBoxes);
}

void GridFilterRow::chosen(int column, int index)
{
    const ValueType type = m_proxy.filterColumns().at(column).type;
    switch (index) {
    case All: m_proxy.setColumnFilter(column, std::nullopt); break;
    case Custom: {
        CustomFilterDialog dialog(m_proxy, column, this);
        // Accepting with both conditions empty passes on nothing, the same as "(Все)"; cancelling
        // leaves the column's filter alone.
        if (dialog.exec() == QDialog::Accepted)
            m_proxy.setColumnFilter(column, dialog.result());
        break;
    }
    case Blanks: m_proxy.setColumnFilter(column, FilterNode::leaf({ column, Operator::Blank, {} })); break;
    case NonBlanks:
        m_proxy.setColumnFilter(column, FilterNode::leaf({ column, Operator::NotBlank, {} }));
        break;
    default:
        // The drop-down holds only shown texts, so the value is parsed back by the column's type.
        // A text that does not parse changes no filter.
        if (const std::optional<QVariant> value = parseShownValue(type, m_boxes.at(column)->itemText(index)))
            m_proxy.setColumnFilter(column, FilterNode::leaf({ column, Operator::Equal, { *value } }));
    }
    // The cell shows the column's conditions, whatever the drop-down put there.
    showConditions();
}

void GridFilterRow::showConditions()
{
    for (int column = 0; column < m_boxes.size(); ++column) {
        QComboBox* box = m_boxes.at(column);
        if (!box)
            continue;
        const std::optional<FilterNode> own = m_proxy.columnFilter(column);
        const QString text = own ? cellText(*own, m_proxy.filterColumns()) : QString();
        // Setting even the same text would send the cursor to the end, which would disturb a user
        // typing in the middle of it.
        if (box->currentText() != text)
            box->setEditText(text);
    }
}

void GridFilterRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBoxes();
}

void GridFilterRow::placeBoxes()
{
    // The grid's cells start after its frame and its row header.
    const int origin = m_view.viewport()->mapTo(&m_view, QPoint()).x() + m_view.pos().x() - pos().x();
    for (int column = 0; column < m_boxes.size(); ++column) {
        QComboBox* box = m_boxes.at(column);
        if (!box)
            continue;
        const bool shown = !m_header.isSectionHidden(column) && m_header.sectionSize(column) > 0;
        box->setVisible(shown);
        // The section's viewport position already allows for scrolling and moved sections. With an
        // origin of 20, a position of 100 and a width of 80, the cell covers x from 120 to 199.
        if (shown)
            box->setGeometry(
                origin + m_header.sectionViewportPosition(column), 0, m_header.sectionSize(column), height());
    }
}

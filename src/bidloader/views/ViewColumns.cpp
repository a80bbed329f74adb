/*
 * Decides which bid columns are visible and gathers the filter texts of the visible ones for a
 * request. setColumns applies the template to the tree and has the filter line built from it;
 * later switches pass through setColumnShown, which changes both together. The tree's hidden state
 * is the reference: filterParams reads it to choose the cells, so columns have to be switched
 * before the parameters are built.
 */
#include "bidloader/views/ViewColumns.h"

#include "bidloader/session/SessionState.h"
#include "bidloader/views/ViewFilterLine.h"
#include "bidloader/views/ViewParams.h"

#include <QTreeView>

#include <optional>

namespace {

const QString analogColumn = QStringLiteral("IS_TRADE_ANALOGUES");

// Numbers in text form are recognised, so "0" counts as zero, while text such as "abc" counts as a
// value.
bool isNullOrZero(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber && number == 0;
}

} // namespace

bool viewcolumns::reasonRejectShown(bool inTemplate, const QString& viewKind)
{
    return inTemplate && viewKind == QStringLiteral("Мои заявки, отклоненные отделом");
}

bool viewcolumns::analogShown(
    const QVariant& analogValue, const QVariant& sessionType, const QString& direction)
{
    // A direction other than this exact word counts as a purchase.
    return !isNullOrZero(analogValue) && SessionState::isType4(sessionType)
        && direction != QStringLiteral("продажа");
}

ViewColumns::ViewColumns(QTreeView& bidTree, ViewFilterLine& filterLine)
    : m_bidTree(bidTree)
    , m_filterLine(filterLine)
{
}

void ViewColumns::setColumns(const QList<ViewColumnInfo>& columns)
{
    lsumList = columns;
    for (const ViewColumnInfo& column : lsumList) {
        m_bidTree.setColumnHidden(column.ColumnNum, !column.visible);
        // A missing, zero or negative width leaves the tree's current width in place.
        if (!column.width.isNull() && column.width.isValid() && column.width.toInt() > 0)
            m_bidTree.setColumnWidth(column.ColumnNum, column.width.toInt());
    }
    // Comes last because the filter line copies the hidden state and the widths from the tree.
    m_filterLine.BuildFilterRow(lsumList);
}

void ViewColumns::setColumnShown(const QString& name, bool shown)
{
    const int column = viewColumnIndex(lsumList, name);
    if (column < 0)
        return;
    m_bidTree.setColumnHidden(column, !shown);
    m_filterLine.setColumnShown(column, shown);
}

bool ViewColumns::isColumnShown(const QString& name) const
{
    const int column = viewColumnIndex(lsumList, name);
    return column >= 0 && !m_bidTree.isColumnHidden(column);
}

void ViewColumns::setReasonRejectColumn(const QString& viewKind)
{
    const int column = viewColumnIndex(lsumList, QStringLiteral("REASON_REJECTION"));
    if (column < 0)
        return;
    // The template's own flag is used, not the current state, so a column hidden for one view kind
    // can return for another.
    setColumnShown(
        lsumList.at(column).name, viewcolumns::reasonRejectShown(lsumList.at(column).visible, viewKind));
}

void ViewColumns::SetAnalogColumn(
    const QVariant& value, const QVariant& sessionType, const QString& direction)
{
    const bool shown = viewcolumns::analogShown(value, sessionType, direction);
    setColumnShown(analogColumn, shown);
    // Hiding a column can change which one is last, and the last one is narrowed for the button,
    // so the widths are set again.
    if (!shown)
        m_filterLine.AlignFilterRow();
}

QString ViewColumns::filterParams(const QString& currentSession) const
{
    QStringList cells;
    std::optional<QString> analog;
    // The list position serves as the tree's column number here, while setColumns uses ColumnNum,
    // so the two have to agree.
    for (int c = 0; c < lsumList.size(); ++c) {
        if (m_bidTree.isColumnHidden(c))
            continue;
        // The analog text travels apart from the other cells. With shown columns A, analog, B
        // holding x, 1, y, the cells are x and y and analog is 1; while the column is hidden,
        // analog stays unset.
        if (lsumList.at(c).name.compare(analogColumn, Qt::CaseInsensitive) == 0)
            analog = m_filterLine.filterCellText(c);
        else
            cells.append(m_filterLine.filterCellText(c));
    }
    return viewparams::filters(cells, analog, currentSession);
}

#pragma once

#include "bidloader/views/ViewTemplate.h"

#include <QList>
#include <QString>
#include <QVariant>

class QTreeView;
class ViewFilterLine;

// The rules of the columns that follow the view kind, the direction and the session.
namespace viewcolumns {

// The rejection reason is shown for the bids the department rejected, when the template shows it.
bool reasonRejectShown(bool inTemplate, const QString& viewKind);
// The analog column is shown for purchases in a type-4 session whose first lot has an analog value.
bool analogShown(const QVariant& analogValue, const QVariant& sessionType, const QString& direction);

} // namespace viewcolumns

// The bid tree's columns as the view template gives them, shown and hidden together in the tree and
// in the filter line above it.
class ViewColumns {
public:
    ViewColumns(QTreeView& bidTree, ViewFilterLine& filterLine);

    // The template's columns, with their visibility and widths.
    void setColumns(const QList<ViewColumnInfo>& columns);
    const QList<ViewColumnInfo>& columns() const { return lsumList; }
    bool isColumnShown(const QString& name) const;
    void setReasonRejectColumn(const QString& viewKind);
    void SetAnalogColumn(const QVariant& value, const QVariant& sessionType, const QString& direction);
    // The filter cells of the shown columns for the view-parameter string, the session last.
    QString filterParams(const QString& currentSession) const;

private:
    void setColumnShown(const QString& name, bool shown);

    QTreeView& m_bidTree;
    ViewFilterLine& m_filterLine;
    QList<ViewColumnInfo> lsumList;
};

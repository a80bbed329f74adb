/*
 * Presents a dataset as a flat table without copying it: counts, values and headers are read from
 * the dataset on demand. The constructor ties the dataset's signals to the model's begin and end
 * calls, so the dataset has to announce each change before making it and confirm it afterwards.
 */
#include "dataset/DataSetModel.h"

#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"

namespace dataset {

DataSetModel::DataSetModel(ClientDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet)
{
    connect(dataSet, &ClientDataSet::aboutToReset, this, &DataSetModel::beginResetModel);
    connect(dataSet, &ClientDataSet::reset, this, &DataSetModel::endResetModel);
    // The empty parent means the top level, and the same number as first and last announces a
    // single row.
    connect(
        dataSet, &ClientDataSet::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(dataSet, &ClientDataSet::rowInserted, this, &DataSetModel::endInsertRows);
    connect(
        dataSet, &ClientDataSet::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataSet, &ClientDataSet::rowRemoved, this, &DataSetModel::endRemoveRows);
    connect(dataSet, &ClientDataSet::rowChanged, this,
        [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    // QPointer is already cleared when destroyed is emitted, so this reset makes views read zero
    // rows and columns.
    connect(dataSet, &QObject::destroyed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // Table cells have no children, so a valid parent has no rows. An inactive dataset shows none
    // either, though its columns remain.
    return parent.isValid() || !m_dataSet || !m_dataSet->isActive() ? 0 : m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    // This also guards the pointer below: without a dataset the model has no rows, so no index
    // passes.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant value = m_dataSet->valueAt(index.row(), index.column());
    return role == Qt::EditRole ? value : QVariant(platform::FormatSettings::global().valueToText(value));
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_dataSet || section < 0
        || section >= m_dataSet->fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_dataSet->fields()[section].name;
}

} // namespace dataset

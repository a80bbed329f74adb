#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace dataset {

class ClientDataSet;

// Shows a dataset in a view: one row per visible record, one column per field with the field's
// name as header. The display text is the value as text with the program's format settings (empty
// for Null); the edit role gives the typed value. Follows every change of the dataset.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DataSetModel(ClientDataSet* dataSet, QObject* parent = nullptr);

    ClientDataSet* dataSet() const { return m_dataSet; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QPointer<ClientDataSet> m_dataSet;
};

} // namespace dataset

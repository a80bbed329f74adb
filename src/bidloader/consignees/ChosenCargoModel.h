#pragma once

#include "bidloader/consigneebook/AvailableConsignee.h"
#include "bidloader/consigneebook/CargoRecord.h"
#include "bidloader/rowfilter/FilterColumn.h"

#include <QAbstractTableModel>
#include <QList>

#include <utility>

// The chosen consignees of one lot as the consignee window's grid shows and edits them. The
// volume, the place, the financing source and the contract kind are edited in place; the edit
// role of the last two is the code, the display role the text.
class ChosenCargoModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameFirm, CargoValue, EdIzm, Location, IdFin, NameDoc, IdFirm, IdGood, ColumnCount };
    // The longest place of delivery the list keeps.
    static constexpr int kLocationLength = 200;

    ChosenCargoModel(QList<CargoRecord>& consignees, QObject* parent = nullptr);

    // The financing sources whose names the grid shows and offers.
    void setFinanceSources(const QList<FinanceSource>& sources) { m_finance = sources; }
    // The list changed as a whole (outside the calls below).
    void reload();
    void append(const CargoRecord& consignee);
    void removeAt(int row);
    void removeAll();
    // The codes and texts a cell offers: the financing sources, or the consignee's contract kinds.
    QList<std::pair<int, QString>> choices(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The columns' keys in filter files and how their cells compare; the hidden ones are not filtered.
    static QList<rowfilter::ColumnKey> filterKeys();

    // A volume as the grid shows it: groups of thousands and up to four decimals.
    static QString volumeText(double volume);

private:
    QString financeName(const std::optional<int>& id) const;

    QList<CargoRecord>& m_consignees;
    QList<FinanceSource> m_finance;
};

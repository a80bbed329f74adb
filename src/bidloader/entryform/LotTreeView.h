#pragma once

#include "bidloader/look/WrappingHeaderView.h"

#include <QTreeView>

#include <functional>

// The band header of the bid table: one band per column, its caption centred and wrapped over a
// fixed height of 60 pixels.
class LotBandHeader : public WrappingHeaderView {
    Q_OBJECT
public:
    explicit LotBandHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

// The bid table's tree with its row indicator: a 20-pixel strip beside the rows (its owner places
// indicator() left of the tree) in which every lot shows its 1-based number, green when the
// exchange has numbered the lot.
class LotTreeView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int indicatorWidth = 20;

    struct IndicatorCell {
        QString text;
        bool numbered = false;
    };
    // Tells the indicator what to show for lot `row`.
    using IndicatorSource = std::function<IndicatorCell(int row)>;

    explicit LotTreeView(QWidget* parent = nullptr);
    QWidget* indicator() const { return m_indicator; }
    void setIndicatorSource(IndicatorSource source) { m_source = std::move(source); }
    // A new model starts with every column shown.
    void setModel(QAbstractItemModel* model) override;
    // Commits and closes the editor open on `index`, if there is one.
    void finishEditing(const QModelIndex& index);
    // Commits an open editor of a row of `lot` (a top row) or of its positions.
    void finishLotEditing(const QModelIndex& lot);
    // Moves the focus to `row`, keeping the focused column.
    void focusRow(const QModelIndex& row);
    // The columns on show, in column order.
    QList<int> visibleColumns() const;

protected:
    // Tab and Shift+Tab move to the next and previous shown cell, row after row.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    // Rows with grid lines both ways.
    void drawRow(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void dataChanged(
        const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    class Indicator;
    void paintIndicator(QPainter& painter);

    QWidget* m_indicator;
    IndicatorSource m_source;
};

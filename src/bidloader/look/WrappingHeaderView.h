#pragma once

#include <QHeaderView>

// A horizontal header whose captions are centred and wrapped over as many lines as the column's
// width needs; the header is as tall as its tallest wrapped caption.
class WrappingHeaderView : public QHeaderView {
public:
    explicit WrappingHeaderView(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QString caption(int logicalIndex) const;
    // The caption's room inside its section.
    static QRect captionRect(const QRect& section) { return section.adjusted(2, 2, -2, -2); }
};

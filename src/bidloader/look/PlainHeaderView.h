#pragma once

#include <QHash>
#include <QHeaderView>
#include <QString>

// A header whose sections are measured and painted in the header's own font. Qt's header measures
// every caption in bold, in case the section is painted highlighted; that loads the bold face of the
// font with the first window. This header never highlights its sections, so the regular face is
// the one its captions are drawn in, and the one they are measured in.
// A caption's size is kept until the caption, the font or the style changes: a header sized to its
// contents measures every caption again each time the view lays itself out.
class PlainHeaderView : public QHeaderView {
public:
    explicit PlainHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent* event) override;

private:
    struct Measured {
        QString caption;
        QSize size;
    };
    mutable QHash<int, Measured> m_measured;
};

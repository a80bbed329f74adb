/*
 * Measures header sections in the header's own font and keeps each size by logical index, beside
 * the caption it was measured for. A size hint from the model, an icon or a shown sort indicator
 * bypasses that store.
 */
#include "bidloader/look/PlainHeaderView.h"

#include <QEvent>
#include <QStyleOptionHeader>

PlainHeaderView::PlainHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    setHighlightSections(false);
}

QSize PlainHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    ensurePolished();
    const QVariant hint = model()->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
    if (hint.isValid())
        return hint.toSize();
    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logicalIndex);
    // Sized as the style sizes a section whose caption has no icon and no sort mark; those take
    // Qt's own measuring.
    if (!option.icon.isNull() || isSortIndicatorShown())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const auto known = m_measured.constFind(logicalIndex);
    // The caption is compared too, so an index that now carries another text is measured again and
    // its entry overwritten.
    if (known != m_measured.cend() && known->caption == option.text)
        return known->size;
    option.fontMetrics = fontMetrics();
    const QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    m_measured.insert(logicalIndex, { option.text, size });
    return size;
}

void PlainHeaderView::changeEvent(QEvent* event)
{
    // Cleared before the base class reacts, so that measuring it may start finds no old sizes.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_measured.clear();
    QHeaderView::changeEvent(event);
}

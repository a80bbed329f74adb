/*
 * Turns page numbers and bid counts into row bounds, their display text and a scroll range, with
 * integer arithmetic and no state.
 */
#include "bidloader/views/ViewPaging.h"

namespace viewpaging {

PageBounds pageBounds(int page, int pageSize)
{
    if (page <= 1)
        return { 0, pageSize };
    return { pageSize * (page - 1) + 1, pageSize * page };
}

QString rangeText(const PageBounds& bounds)
{
    return QString::number(bounds.first == 0 ? 1 : bounds.first) + u'-' + QString::number(bounds.last);
}

ScrollRange scrollRange(int count, int pageSize, int position)
{
    ScrollRange range;
    range.position = position;
    if (pageSize <= 0 || count <= pageSize) {
        range.position = 1;
        range.maximum = 2;
        range.maximumChanged = true;
        return range;
    }
    // Rounded up so that a partial last page counts: 101 bids at 50 a page give 2 + 1 = 3 pages,
    // 100 give 2.
    const int pages = count / pageSize + (count % pageSize == 0 ? 0 : 1);
    if (pages > position) {
        range.maximum = pages;
        range.maximumChanged = true;
    }
    return range;
}

} // namespace viewpaging

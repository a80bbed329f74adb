#pragma once

#include <QString>

// Page arithmetic of the bid views: the row bounds a page asks for, the range shown for it, and the
// range of the paging scroll bar.
namespace viewpaging {

struct PageBounds {
    int first = 0;
    int last = 0;
};

// Page 1 asks for 0 to size; page n > 1 for size × (n − 1) + 1 to size × n.
PageBounds pageBounds(int page, int pageSize);

// "first-last", a first row of 0 shown as 1.
QString rangeText(const PageBounds& bounds);

// The scroll bar for that many bids: its position after the check and its maximum (minimum 1). A
// single page still has two positions; a position within the pages leaves the maximum as it was.
struct ScrollRange {
    int position = 1;
    int maximum = 2;
    bool maximumChanged = false;
};
ScrollRange scrollRange(int count, int pageSize, int position);

} // namespace viewpaging

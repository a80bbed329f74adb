#pragma once

#include "bidloader/views/ViewPaging.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QScrollBar;

// The status bar of a bid view: the paging scroll bar, the current page, the row range of the page
// and the number of bids found. Moving the bar to another page asks for it by pageChosen().
class ViewPageBar : public QWidget {
    Q_OBJECT
public:
    // The pages are as long as pageSize's text says.
    ViewPageBar(const QComboBox& pageSize, QWidget* parent);

    // Back to page 1; the move loads nothing.
    void rewind();
    // That many bids were found: page 1 of them.
    void showCount(int count);
    // There is a page to ask for.
    bool hasPage() const { return iCurrentPage != 0; }
    // Row bounds of the current page.
    viewpaging::PageBounds CalcPageBounds();
    // Page 1 is loaded: the bar's range and the row range follow.
    void showFirstPage();

signals:
    // The user moved to the page of CalcPageBounds().
    void pageChosen();

private:
    int pageSize() const;
    void SetScrollRange(int position);
    void scrollChanged(int position);

    const QComboBox& m_pageSize;
    QScrollBar* cxScrollBar1 = nullptr;
    QLabel* lblCurList = nullptr;
    QLabel* pnlViewAct = nullptr;
    QLabel* pnlAllLot = nullptr;
    int iCurrentPage = 1; // 0: no page, no page requests
    int iFirst = 0;
    int iLast = 0;
};

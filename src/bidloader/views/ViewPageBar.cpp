/*
 * Shows the position within the result and turns scroll movements into page requests. A count
 * resets the page to 1 and stores the total, CalcPageBounds derives the first and last row from
 * the page and the page size, and the labels and the scroll range follow from these. The total is
 * kept only as the text of pnlAllLot, which the other methods read back. Changes made by the code
 * itself block the scroll bar's signals, so that only the user's scrolling emits pageChosen.
 */
#include "bidloader/views/ViewPageBar.h"

#include "bidloader/look/PaintLock.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>

ViewPageBar::ViewPageBar(const QComboBox& pageSize, QWidget* parent)
    : QWidget(parent)
    , m_pageSize(pageSize)
{
    auto* status = new QHBoxLayout(this);
    status->setContentsMargins(4, 0, 4, 2);
    cxScrollBar1 = new QScrollBar(Qt::Horizontal, this);
    cxScrollBar1->setObjectName(QStringLiteral("cxScrollBar1"));
    cxScrollBar1->setRange(1, 2);
    cxScrollBar1->setPageStep(1);
    lblCurList = new QLabel(QStringLiteral("1"), this);
    lblCurList->setObjectName(QStringLiteral("lblCurList"));
    pnlViewAct = new QLabel(QStringLiteral("1-40"), this);
    pnlViewAct->setObjectName(QStringLiteral("pnlViewAct"));
    pnlAllLot = new QLabel(QStringLiteral("0"), this);
    pnlAllLot->setObjectName(QStringLiteral("pnlAllLot"));
    status->addWidget(cxScrollBar1, 1);
    status->addWidget(new QLabel(QStringLiteral("Раздел "), this));
    status->addWidget(lblCurList);
    status->addWidget(new QLabel(QStringLiteral("Заявки:"), this));
    status->addWidget(pnlViewAct);
    status->addWidget(new QLabel(QStringLiteral("Всего заявок"), this));
    status->addWidget(pnlAllLot);
    // Connected last, because setting the range above already moves the value from 0 to 1 and
    // would otherwise count as scrolling.
    connect(cxScrollBar1, &QScrollBar::valueChanged, this, [this](int position) { scrollChanged(position); });
}

int ViewPageBar::pageSize() const
{
    // Read afresh on each call, so a new page size takes effect at the next calculation.
    return m_pageSize.currentText().toInt();
}

void ViewPageBar::rewind()
{
    // Without the blocker, moving back to 1 would run scrollChanged and request a page.
    const QSignalBlocker blocker(cxScrollBar1);
    cxScrollBar1->setValue(1);
    lblCurList->setText(QStringLiteral("1"));
}

void ViewPageBar::showCount(int count)
{
    iCurrentPage = 1;
    // Nothing matches: the counters say so rather than keep the previous total.
    pnlAllLot->setText(QString::number(count));
}

viewpaging::PageBounds ViewPageBar::CalcPageBounds()
{
    const viewpaging::PageBounds bounds = viewpaging::pageBounds(iCurrentPage, pageSize());
    iFirst = bounds.first;
    iLast = bounds.last;
    return bounds;
}

void ViewPageBar::showFirstPage()
{
    // The total has to be set by showCount beforehand, since the scroll range is computed from it.
    CalcPageBounds();
    SetScrollRange(1);
    pnlViewAct->setText(viewpaging::rangeText({ iFirst, iLast }));
    pnlViewAct->setVisible(true);
}

void ViewPageBar::SetScrollRange(int position)
{
    const viewpaging::ScrollRange range
        = viewpaging::scrollRange(pnlAllLot->text().toInt(), pageSize(), position);
    // scrollChanged calls this method, so an unblocked setValue could lead back into it.
    const QSignalBlocker blocker(cxScrollBar1);
    cxScrollBar1->setMinimum(1);
    if (range.maximumChanged) {
        cxScrollBar1->setMaximum(range.maximum);
        cxScrollBar1->setEnabled(true);
    }
    cxScrollBar1->setValue(range.position);
}

void ViewPageBar::scrollChanged(int position)
{
    const PaintLock lock(window());
    // With no bids the thumb returns to 1 and no page is requested.
    if (pnlAllLot->text() == QLatin1String("0")) {
        const QSignalBlocker blocker(cxScrollBar1);
        cxScrollBar1->setValue(1);
        return;
    }
    SetScrollRange(position);
    // The position is read back because the range calculation may have settled on another one than
    // was asked for.
    position = cxScrollBar1->value();
    lblCurList->setText(QString::number(position));
    // Set before the signal, as CalcPageBounds works from this page.
    iCurrentPage = position;
    emit pageChosen();
    // Written after the signal, because a page load it starts renews iFirst and iLast through
    // CalcPageBounds.
    pnlViewAct->setText(viewpaging::rangeText({ iFirst, iLast }));
}

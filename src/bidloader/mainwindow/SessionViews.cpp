#include "bidloader/mainwindow/SessionViews.h"

#include "bidloader/views/DepositButton.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"

#include <QLayout>
#include <QWidget>

SessionViews::SessionViews(QWidget& currentBidsPage, QWidget& archivePage, Makers makers)
    : m_currentBidsPage(currentBidsPage)
    , m_archivePage(archivePage)
    , m_makers(std::move(makers))
{
}

QList<TUniView*> SessionViews::existingViews() const
{
    QList<TUniView*> views;
    if (UniView)
        views.append(UniView);
    if (UniArchView)
        views.append(UniArchView);
    return views;
}

void SessionViews::replaceViews()
{
    delete UniView;
    delete UniArchView;
    UniView = m_makers.currentBids();
    m_currentBidsPage.layout()->addWidget(UniView);
    UniView->deposit().awaitCheck();
    recheckDepositButton();

    UniArchView = m_makers.archive();
    m_archivePage.layout()->addWidget(UniArchView);
}

void SessionViews::recheckDepositButton()
{
    UniView->deposit().startCheck();
    m_makers.checkDeposit();
    UniView->deposit().releaseButton();
}

void SessionViews::resetDepositBtn()
{
    if (UniView)
        UniView->deposit().releaseButton();
}

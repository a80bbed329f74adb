#pragma once

#include "bidloader/UUniView.h"
#include "bidloader/main_Form.h"

#include <QAction>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

// The main window with the steps that later windows provide replaced by ones that count their calls.
class MainFormDouble : public Tmain_Form {
public:
    using Tmain_Form::Tmain_Form;

    int depositChecks = 0;
    int refreshes = 0;

protected:
    void CheckDepositButton() override { ++depositChecks; }
    // The refresh lists the sent bid and forgets the send, as the seek command does.
    void tool_seek_TBClick() override
    {
        ++refreshes;
        sSaveForSession.clear();
    }
};

// A view that counts how often the window asks it to follow a size change.
class ViewDouble : public TUniView {
public:
    using TUniView::TUniView;
    int realigned = 0;
    int resized = 0;
    void realignPanels() override
    {
        ++realigned;
        TUniView::realignPanels();
    }
    void resetTreeSizes() override
    {
        ++resized;
        TUniView::resetTreeSizes();
    }
};

inline QWidget* toolButton(Tmain_Form& form, QAction* action)
{
    return form.findChild<QToolBar*>()->widgetForAction(action);
}

inline void clickToolButton(Tmain_Form& form, QAction* action)
{
    QTest::mouseClick(toolButton(form, action), Qt::LeftButton);
}

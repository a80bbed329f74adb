#pragma once

#include "bidloader/entryform/UUniForm.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/views/DepositButton.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "support/NamedChild.h"

#include <QAction>
#include <QPointer>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

// A model of `rows` top-level rows with `columns` columns of empty cells.
inline void giveRows(QTreeView* tree, int rows, int columns = 1)
{
    tree->setModel(new QStandardItemModel(rows, columns, tree));
}

// A current-bids view without a template: its lots and filter line are what the test gives it, its
// page requests are only counted, and it counts how often the window asks it to follow a size change.
class ViewDouble : public TUniView {
public:
    // A view with a deposit window, which the real view makes on the first use of the button.
    explicit ViewDouble(const WindowContext& context)
        : TUniView(context)
    {
        deposit().depositWindow();
    }
    int firstPages = 0;
    int realigned = 0;
    int resized = 0;
    void GetFirstPage(int /*id_session*/, int /*id_trader*/) override { ++firstPages; }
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

// The main window with the steps that later windows provide replaced by ones that count their calls,
// and the views and bid-entry forms it makes replaced by ones that hold the rows a test describes.
class MainFormDouble : public Tmain_Form {
public:
    using Tmain_Form::Tmain_Form;

    int depositChecks = 0;
    int refreshes = 0;

    // What the views of the next session choice hold: lots of the current-bids view, nodes of its
    // filter line, lots of the archive view.
    int viewLots = 0;
    int filterNodes = 1;
    int archiveLots = 0;
    // The views made last.
    QPointer<ViewDouble> currentBidsView;
    QPointer<TUniArchView> archiveView;

    // What the next bid-entry form holds: rows of 60 empty cells, the first one focused or not, and
    // its finance-source cell (index 59).
    int formRows = 0;
    bool formRowFocused = false;
    QString financeSource;

protected:
    void CheckDepositButton() override { ++depositChecks; }
    void tool_seek_TBClick() override
    {
        ++refreshes;
        Tmain_Form::tool_seek_TBClick();
    }

    TUniView* makeCurrentBidsView() override
    {
        auto* view = new ViewDouble(windowContext());
        giveRows(testsupport::named<QTreeView>(*view, "cxDBTreeList1"), viewLots);
        giveRows(testsupport::named<QTreeView>(*view, "cxTreeList1"), filterNodes);
        currentBidsView = view;
        return view;
    }

    TUniArchView* makeArchiveView() override
    {
        auto* view = new TUniArchView(windowContext());
        giveRows(testsupport::named<QTreeView>(*view, "cxDBTreeList1"), archiveLots);
        archiveView = view;
        return view;
    }

    TUniForm* makeGoodsGroupForm(int /*code*/) override
    {
        auto* entry = new TUniForm(windowContext());
        QTreeView* rows = testsupport::named<QTreeView>(*entry, "cxTreeList1");
        auto* model = new QStandardItemModel(formRows, 60, rows);
        rows->setModel(model);
        if (formRows > 0) {
            model->setData(model->index(0, 59), financeSource);
            if (formRowFocused)
                rows->setCurrentIndex(model->index(0, 0));
        }
        return entry;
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

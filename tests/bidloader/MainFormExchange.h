#pragma once

// The main window of the program's window set against the fake exchange, signed in through the
// real connect command. Drop-down lists are driven the way a user drives them.
#include "ExchangeProgram.h"
#include "bidloader/mainwindow/GoodsGroupChoice.h"
#include "bidloader/mainwindow/GoodsGroupForms.h"
#include "bidloader/mainwindow/GridColumn.h"
#include "bidloader/mainwindow/main_Form.h"
#include "fakes/exchange/FakeExchange.h"
#include "support/NamedChild.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

// The main window whose refresh command only counts: the views that refresh are later work.
class SessionsForm : public Tmain_Form {
public:
    using Tmain_Form::Tmain_Form;
    int refreshes = 0;

protected:
    void tool_seek_TBClick() override { ++refreshes; }
};

// Opens the drop-down list of the combo (which may fill it), clicks the item of the row that rowOf
// finds in the open list (or closes the list with Escape when it gives -1) and waits until the
// window has handled the closing.
inline void chooseFromOpenList(DropDownCombo* combo, const std::function<int()>& rowOf)
{
    QSignalSpy closed(combo, &DropDownCombo::closeUp);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY(list->isVisible());
    const int row = rowOf();
    if (row < 0) {
        QTest::keyClick(list, Qt::Key_Escape);
    } else {
        const QRect rect = list->visualRect(combo->model()->index(row, combo->modelColumn()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QTRY_COMPARE(closed.count(), 1);
}

inline void chooseRowInList(DropDownCombo* combo, int row)
{
    chooseFromOpenList(combo, [row] { return row; });
}

// The item of that text; an empty text closes the list without a choice.
inline void chooseInList(DropDownCombo* combo, const QString& text)
{
    chooseFromOpenList(combo, [&] {
        const int row = text.isEmpty() ? -1 : combo->findText(text);
        if (!text.isEmpty() && row < 0)
            qWarning("no item \"%s\" in the list", qPrintable(text));
        return row;
    });
}

// Chooses the session of that number in the session look-up, which lists the sessions the exchange
// offers when it opens.
inline void chooseSession(Tmain_Form& form, int idSession)
{
    DropDownCombo* lookup = testsupport::named<DropDownCombo>(form, "name_session_LookCombo");
    chooseFromOpenList(lookup, [&] { return lookup->findData(idSession); });
}

// The editor of that column's header cell, opened as a click would open it.
template<typename Editor = DropDownCombo>
Editor* openHeaderEditor(Tmain_Form& form, const GridColumn* column, const char* name)
{
    QTableView* grid = testsupport::named<QTableView>(form, "cxGrid1TableView1");
    grid->closePersistentEditor(grid->currentIndex());
    grid->setCurrentIndex(grid->model()->index(0, column->index()));
    grid->edit(grid->model()->index(0, column->index()));
    return grid->findChild<Editor*>(QLatin1String(name));
}

// Leaves the header cell with Return: the choice is written into it.
inline void closeHeaderEditor(Tmain_Form& form)
{
    QTableView* grid = testsupport::named<QTableView>(form, "cxGrid1TableView1");
    const QModelIndex index = grid->currentIndex();
    if (QWidget* editor = grid->indexWidget(index)) {
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!grid->indexWidget(index));
    }
}

// Chooses the broker's client of that row in the header's client cell.
inline void chooseClient(Tmain_Form& form, int row)
{
    DropDownCombo* clients
        = openHeaderEditor(form, testsupport::named<GridColumn>(form, "ClientColumn"), "ClientComboBox");
    QVERIFY(clients);
    chooseRowInList(clients, row);
    closeHeaderEditor(form);
}

// Rows of the broker's client list of firm 2, in the exchange's order.
enum ClientRow { NivaAgro = 0, KolosFirst = 1, KolosVirtual = 2, Petrov = 3, Zernovoe = 4 };

class MainFormExchange {
public:
    std::unique_ptr<ExchangeProgram> program;
    fakeexchange::FakeExchange* fake = nullptr;
    SessionsForm* form = nullptr;

    // A fresh program signed in as trader 77 of firm 3 (not a broker), or as `account`, with the
    // calls of the connect sequence forgotten. `prepare` may change the exchange's answers first.
    void setUp(const ExchangeProgram::Account& account = ExchangeProgram::trader(),
        const std::function<void(fakeexchange::FakeExchange&)>& prepare = {})
    {
        program = std::make_unique<ExchangeProgram>();
        fake = &program->exchange();
        if (prepare)
            prepare(*fake);
        form = &program->startWith<SessionsForm>();
        program->connect(account);
        fake->calls().clear();
    }

    void tearDown()
    {
        form = nullptr;
        fake = nullptr;
        program.reset();
    }

    // The program signed in again, as `account`.
    void signInAs(const ExchangeProgram::Account& account,
        const std::function<void(fakeexchange::FakeExchange&)>& prepare = {})
    {
        tearDown();
        setUp(account, prepare);
    }

    // The calls of that operation, or of the dataset provider of that name.
    QList<fakeexchange::RecordedCall> callsOf(const QString& operationOrProvider) const
    {
        QList<fakeexchange::RecordedCall> found;
        for (const fakeexchange::RecordedCall& call : fake->calls().entries()) {
            if (call.operation == operationOrProvider
                || call.params.value(QStringLiteral("ProviderName")).toString() == operationOrProvider)
                found.append(call);
        }
        return found;
    }

    template<typename Editor = DropDownCombo>
    Editor* openHeaderEditor(const GridColumn* column, const char* name)
    {
        return ::openHeaderEditor<Editor>(*form, column, name);
    }
    void closeHeaderEditor() { ::closeHeaderEditor(*form); }
    void chooseClient(int row) { ::chooseClient(*form, row); }
    void chooseSession(int idSession) { ::chooseSession(*form, idSession); }
};

#pragma once

// The main window against the fake exchange: the data module pointed at it, the batch-send window
// made, and the state the connect sequence leaves (trader, firm, session look-up enabled, pages
// shown). Drop-down lists are driven the way a user drives them.
#include "bidloader/MultySessionsUnit.h"
#include "bidloader/data_Unit.h"
#include "bidloader/main_Form.h"
#include "bidloader/sumAndRound.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "platform/Settings.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

// The main window whose refresh command only counts: the views that refresh are later work.
class SessionsForm : public Tmain_Form {
public:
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

class MainFormExchange {
public:
    std::unique_ptr<fakeexchange::FakeExchange> fake;
    std::unique_ptr<Tdata_Mod> dataMod;
    std::unique_ptr<TMultySessionsForm> batchSend;
    std::unique_ptr<SessionsForm> form;

    static fakeexchange::Scenario scenario()
    {
        return fakeexchange::Scenario::fromFile(
            fakeexchange::scenarioPath(QStringLiteral("datamodule-test.json")));
    }

    void start()
    {
        fake = std::make_unique<fakeexchange::FakeExchange>(scenario());
        fake->start();
    }

    // A fresh window for firm 3 (not a broker) of trader 77.
    void setUp()
    {
        platform::Settings::resetToDefaults();
        fake->scenario() = scenario();
        fake->calls().clear();
        dataMod = std::make_unique<Tdata_Mod>();
        data_Mod = dataMod.get();
        const QUrl address = fake->serviceUrl(QStringLiteral("Idorv_Loader"));
        dataMod->HTTPRIO1.setUrl(address);
        dataMod->SoapConnection1.channel().setUrl(address);
        batchSend = std::make_unique<TMultySessionsForm>();
        MultySessionsForm = batchSend.get();
        form = std::make_unique<SessionsForm>();
        form->id_trader = 77;
        form->id_firm = 3;
        form->name_session_LookCombo->setEnabled(true);
        form->cxPageControl1->show();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void tearDown()
    {
        form.reset();
        MultySessionsForm = nullptr;
        batchSend.reset();
        data_Mod = nullptr;
        dataMod.reset();
        vTypeSession.clear();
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

    // Chooses the session of that number in the session look-up, which lists the sessions the
    // exchange offers when it opens.
    void chooseSession(int idSession)
    {
        DropDownCombo* lookup = form->name_session_LookCombo;
        chooseFromOpenList(lookup, [&] { return lookup->findData(idSession); });
    }
};

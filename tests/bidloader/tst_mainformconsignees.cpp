// The consignee command of the edit page inside the signed-in program: it opens the consignee
// window for the lot of the focused row, once the lot has its unit of measure.
#include "MainFormExchange.h"

#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/mainwindow/ProgramStart.h"
#include "support/MessageBoxScript.h"
#include "support/ModalDialogDriver.h"
#include "support/NamedChild.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

using testsupport::ModalDialogDriver;
using testsupport::named;

// Signs in as a broker through the shared exchange fixture, which is set up and torn down around
// the test, then runs the command twice on one lot: first without a unit, when a message comes
// instead of the window, and then with the unit set and a position of that lot focused. A scripted
// driver works the modal window from inside the command, and the last checks read the program's
// consignee store and the recorded calls.
class TestMainFormConsignees : public QObject {
    Q_OBJECT

private:
    MainFormExchange m_exchange;

    SessionsForm& window() { return *m_exchange.form; }

    // Session first, then the page, then the goods group: the pages stay disabled until a session
    // is chosen, and the group choice is what makes the form returned here.
    TUniForm* editPageForm()
    {
        m_exchange.chooseSession(1234);
        QTabBar* tabs = named<QTabWidget>(window(), "cxPageControl1")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tmain_Form::PageEdit).center());
        chooseInList(named<DropDownCombo>(window(), "cbGoodsGroup"), QStringLiteral("Масличные культуры"));
        return window().bidEntryForms().getUniFormObj();
    }

private slots:
    void init() { m_exchange.setUp(ExchangeProgram::broker()); }
    void cleanup() { m_exchange.tearDown(); }

    void consigneesOfTheFocusedLot()
    {
        TUniForm* form = editPageForm();
        QVERIFY(form);
        const QModelIndex lot = form->addLot();
        // The id is taken now as a plain number, because the store is later asked by lot id rather
        // than by row.
        const int lotId = form->cell(lot, u"id_good").value().toInt();
        QVERIFY(lotId > 0);
        QAction* command = named<QAction>(window(), "btnFirmsCargoTB");

        {
            // The answer is queued before the trigger because the box comes up while trigger() is
            // still running.
            testsupport::MessageBoxScript boxes;
            boxes.answer(platform::MsgResult::Ok);
            command->trigger();
            QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Заполните поле единица измерения") });
        }

        form->setCell(lot, u"NAME_ED_IZM", UniCell::of(QStringLiteral("т")));
        // A position focused: the consignees are still the lot's.
        const QModelIndex position = form->addPosition(lot);
        named<QTreeView>(*form, "cxTreeList1")->setCurrentIndex(position);
        // The driver has to exist before the trigger: the window is modal, so the lambda runs
        // while trigger() is still waiting for it to close.
        auto driver = ModalDialogDriver::of<QDialog>(QStringLiteral("firmsCargo"), [](QDialog* consignees) {
            auto* available = named<QTableView>(*consignees, "cxGrid2DBTableView1");
            QCOMPARE(available->model()->rowCount(), 4);
            available->setCurrentIndex(available->model()->index(1, 0));
            QTest::mouseClick(named<QToolButton>(*consignees, "btnAddCargo"), Qt::LeftButton);
            auto* chosen = named<QTableView>(*consignees, "cxGrid1DBTableView1");
            // Column 2 shows the unit set on the lot, though the focused row is the position.
            QCOMPARE(chosen->model()->index(0, 2).data().toString(), QStringLiteral("т"));
            // Kept unchecked only through "Сохранить"; "Отмена" keeps nothing.
            QTest::mouseClick(named<QPushButton>(*consignees, "BtnCancel"), Qt::LeftButton);
        });
        command->trigger();
        QVERIFY(driver.done());
        QVERIFY(!command->isChecked());
        QVERIFY(m_exchange.program->windows().consignees().lot(lotId).isEmpty());
        // The finance sources of the goods group and the available consignees were asked for.
        QVERIFY(!m_exchange.callsOf(QStringLiteral("opGetFirmsCargo")).isEmpty());
        QVERIFY(!m_exchange.callsOf(QStringLiteral("GetNsiData2")).isEmpty());
    }
};

HV_TEST_MAIN(TestMainFormConsignees)
#include "tst_mainformconsignees.moc"

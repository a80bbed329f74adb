// Start-up: the process-wide settings and the long-lived windows of the window set.
#include "bidloader/consignees/firmsCargo_unit.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRecords.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/look/ToolBarIcons.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "bidloader/mainwindow/ProgramStart.h"
#include "bidloader/mainwindow/SeekOverSess.h"
#include "bidloader/mainwindow/main_Form.h"
#include "components/common/WaitCursor.h"
#include "platform/FormatSettings.h"
#include "platform/gui/InterfaceFont.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTimer>

class TestProgramStart : public QObject {
    Q_OBJECT

private slots:
    void processSettings()
    {
        iNodeCounter = 57;
        platform::FormatSettings::global().thousandSeparator = QLatin1Char('\'');
        prepareProcess();
        QCOMPARE(iNodeCounter, 1);
        QCOMPARE(platform::FormatSettings::global().decimalSeparator, QLatin1Char(','));
        QCOMPARE(platform::FormatSettings::global().thousandSeparator, QLatin1Char(' '));
        QCOMPARE(QLocale().language(), QLocale::Russian);
        QCOMPARE(soap::setBlockingCallHook(nullptr), &components::WaitCursor::install());
    }

    void longLivedWindows()
    {
        QPointer<QWidget> batchSend;
        QPointer<QWidget> search;
        QPointer<QWidget> consignees;
        {
            ProgramWindows windows;
            // The main window keeps the session state of the window set.
            QCOMPARE(&windows.mainForm().session(), &windows.session());
            batchSend = &windows.multySessionsForm();
            search = &windows.seekOverSessForm();
            consignees = &windows.firmsCargoForm();
            QCOMPARE(batchSend->windowTitle(), QStringLiteral("Пакетная подача заявок"));
            QCOMPARE(search->windowTitle(), QStringLiteral("Поиск по всем сессиям"));
            QCOMPARE(consignees->windowTitle(), QStringLiteral("Грузополучатели"));

            // Closing the main window ends the program's message loop, even with the batch-send
            // and search windows open. The second timer only keeps a failure from hanging.
            windows.mainForm().show();
            batchSend->show();
            search->show();
            QVERIFY(QTest::qWaitForWindowExposed(&windows.mainForm()));
            QTimer::singleShot(0, &windows.mainForm(), &QWidget::close);
            QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(1); });
            QCOMPARE(QApplication::exec(), 0);
        }
        // The window set takes its windows with it.
        QVERIFY(!batchSend);
        QVERIFY(!search);
        QVERIFY(!consignees);
    }

    // Last: it changes the application's style and font for the rest of the process.
    void applicationLook()
    {
        prepareApplication();
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Harvella"));
        QVERIFY(dynamic_cast<BakedIconStyle*>(QApplication::style()));
        const QFont expected = platform::interfaceFont(8);
        QCOMPARE(QApplication::font().family(), expected.family());
        QCOMPARE(QApplication::font().pointSize(), 8);
        // A window made afterwards, and a widget not yet in one, speak in it.
        QCOMPARE(QLineEdit().font().family(), expected.family());
    }
};

HV_TEST_MAIN(TestProgramStart)
#include "tst_programstart.moc"

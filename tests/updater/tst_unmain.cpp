/*
 * Checks the updater window from the outside: it builds a TfmMain from a command line and a pair
 * of folders, clicks its buttons, and reads back the widgets, the message boxes and update.log.
 * parameters() and folders() supply the starting values, and a test changes only what it is about
 * before it creates the window. The folders under m_root are shared state, which init() resets
 * before each test and each data row. Where a test expects a message box, the answer is scripted
 * before the click, because the box may open while click() is still running.
 */
#include "support/LoopbackServer.h"
#include "support/TestMain.h"

#include "UpdaterProbe.h"

#include "platform/FormatSettings.h"
#include "support/ShownText.h"
#include "support/TempFolder.h"
#include "updater/unMain.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>

using platform::MsgIcon;
using platform::MsgResult;

using updaterprobe::child;
using updaterprobe::logTexts;

// The window on its own: texts, the write-access check and download failures that need no server.
class TestUpdaterWindow : public QObject {
    Q_OBJECT
private:
    // One temporary root serves the whole run, since Qt Test uses a single object for all test
    // functions; the two paths below are set again by init().
    testsupport::TempFolder m_root;
    QString m_program;
    QString m_documents;

    // Russian is the default, so tests that pass no language compare with Russian texts.
    UpdaterCommandLine parameters(const QString& language = QStringLiteral("ru")) const
    {
        UpdaterCommandLine line;
        line.ModuleName = QStringLiteral("Harvella");
        line.CurVersion = QStringLiteral("1.0.28.0");
        line.ActVersion = QStringLiteral("1.0.29.0");
        // m_program has no trailing slash, while InitialDir gets one here; the replacement path in
        // programFolderNotWritable() keeps that form.
        line.InitialDir = m_program + QLatin1Char('/');
        line.DownloadURL = QStringLiteral("http://127.0.0.1:%1/Harvella").arg(testsupport::closedPort());
        line.Language = language;
        return line;
    }
    UpdaterFolders folders() const { return { m_documents, m_root.filePath(QStringLiteral("cache")) }; }

private slots:
    void initTestCase() { platform::FormatSettings::installDefaults(); }
    // Runs before every data row too, so update.log starts out absent and its lines can be
    // compared as a complete list. Only the program folder is created again:
    // programFolderNotWritable() takes a missing Documents folder as proof that no download began,
    // and creating it here would break that check.
    void init()
    {
        m_program = m_root.filePath(QStringLiteral("program"));
        m_documents = m_root.filePath(QStringLiteral("Documents"));
        QDir(m_program).removeRecursively();
        QDir(m_documents).removeRecursively();
        QVERIFY(QDir().mkpath(m_program));
    }

    void textsOfTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("exit");
        QTest::newRow("ru") << "ru"
                            << "Обновление ПМ Harvella"
                            << "Текущая вверсия ПО:"
                            << "Актуальная версия ПО:"
                            << "Обновить"
                            << "Выход";
        // The language is matched with regard to case: "RU" is not taken as "ru" and gets the same
        // English texts as "en".
        QTest::newRow("RU in capitals") << "RU"
                                        << "Software update Harvella"
                                        << "You current version:"
                                        << "Available version:"
                                        << "Update"
                                        << "Exit";
        QTest::newRow("en") << "en"
                            << "Software update Harvella"
                            << "You current version:"
                            << "Available version:"
                            << "Update"
                            << "Exit";
    }
    void textsOfTheChosenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QFETCH(QString, current);
        QFETCH(QString, available);
        QFETCH(QString, update);
        QFETCH(QString, exit);
        TfmMain window(parameters(language), folders());
        window.show();
        QCOMPARE(window.windowTitle(), caption);
        QCOMPARE(child<QLabel>(window, "lblCurVersion")->text(), current);
        QCOMPARE(child<QLabel>(window, "lblActVersion")->text(), available);
        // Each label is wide enough for its whole text.
        for (const char* name :
            { "lblCurVersion", "lblActVersion", "lblCurVersionValue", "lblActVersionValue" }) {
            const QLabel* label = child<QLabel>(window, name);
            QVERIFY2(label->width() >= label->sizeHint().width(), name);
        }
        QCOMPARE(child<QLabel>(window, "lblCurVersionValue")->text(), QStringLiteral("1.0.28.0"));
        QCOMPARE(child<QLabel>(window, "lblActVersionValue")->text(), QStringLiteral("1.0.29.0"));
        QCOMPARE(child<QPushButton>(window, "btUpdate")->text(), update);
        QCOMPARE(child<QPushButton>(window, "btExit")->text(), exit);
        // A child of a hidden window is never visible, so this check means something only after
        // show().
        QVERIFY(!child<QProgressBar>(window, "prbDownload")->isVisible());
        // Focus arrives through window events after show(), so it is polled instead of read once.
        QTRY_VERIFY(child<QPushButton>(window, "btUpdate")->hasFocus());
    }

    // The versions come from the exchange: shown as they stand, whatever markup they carry.
    void versionWithMarkupIsShownAsText()
    {
        UpdaterCommandLine line = parameters();
        line.ActVersion = testsupport::withMarkup(QStringLiteral("1.0.29.0"));
        TfmMain window(line, folders());
        window.show();
        const QLabel* version = child<QLabel>(window, "lblActVersionValue");
        // text() returns the string as it was set even when the label renders it as rich text, so
        // equality alone says nothing about the display; showsPlainText() covers that.
        QCOMPARE(version->text(), line.ActVersion);
        QVERIFY(testsupport::showsPlainText(version));
        QVERIFY(testsupport::showsPlainText(child<QLabel>(window, "lblCurVersionValue")));
    }

    void exitClosesTheWindow()
    {
        TfmMain window(parameters(), folders());
        window.show();
        child<QPushButton>(window, "btExit")->click();
        QVERIFY(!window.isVisible());
    }

    void programFolderNotWritable()
    {
        UpdaterCommandLine line = parameters();
        // Only the program folder is bad here; the documents and cache folders stay usable, so the
        // refusal can come from nothing else.
        line.InitialDir = m_root.uncreatablePath(QStringLiteral("program/"));
        TfmMain window(line, folders());
        window.show();
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Ok);
        child<QPushButton>(window, "btUpdate")->click();
        // Plain comparisons are enough: the check, the box and the closing of the window all
        // finish inside click(), unlike download failures, which arrive later.
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown()[0].text,
            QStringLiteral("Извините, у Вас недостаточно прав для установки обновления. "
                           "Обратитесь к системному администратору"));
        QCOMPARE(boxes.shown()[0].icon, MsgIcon::Information);
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("Обновление ПМ Harvella"));
        QVERIFY(boxes.shown()[0].systemModal);
        QVERIFY(!window.isVisible());
        QVERIFY(!QDir(m_documents).exists()); // no download started
    }

    void downloadFailsWithoutServer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("language");
        // Positions matter: the test reads entries 0 to 4 one by one and takes everything from 5
        // on as the expected log, so an entry inserted before the log lines means moving those
        // indices.
        QTest::addColumn<QStringList>("texts"); // Abort, status, box, caption, Exit, log lines
        const QStringList russian { "Прервать", "Идёт получение обновления...",
            "При получении обновления возникла ошибка", "Обновление ПМ Harvella", "Выход",
            "Начато получение обновления", "Ошибка при получении обновления" };
        const QStringList english { "Abort", "Downloading update...", "Update downloading error",
            "Software update Harvella", "Exit", "Downloading update started", "Downloading update error" };
        const QString refused = QStringLiteral("http://127.0.0.1:%1/Harvella").arg(testsupport::closedPort());
        QTest::newRow("connection refused") << refused << "ru" << russian;
        QTest::newRow("connection refused, in English") << refused << "en" << english;
        // This row and the next name no http server at all, yet they must show the same steps as a
        // refused connection: the downloading state first, the error box afterwards.
        QTest::newRow("not an http address") << QStringLiteral("file:///etc/passwd") << "ru" << russian;
        QTest::newRow("no address at all") << QStringLiteral("Harvella") << "ru" << russian;
    }
    void downloadFailsWithoutServer()
    {
        QFETCH(QString, url);
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        UpdaterCommandLine line = parameters(language);
        line.DownloadURL = url;
        TfmMain window(line, folders());
        window.show();
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Ok);
        auto* update = child<QPushButton>(window, "btUpdate");
        auto* exit = child<QPushButton>(window, "btExit");
        update->click();
        // Read straight after the click, before the test waits for anything: Exit already reads as
        // Abort and the status line is set, even for an address that is bound to fail.
        QCOMPARE(exit->text(), texts[0]);
        QCOMPARE(child<QStatusBar>(window, "stbState")->currentMessage(), texts[1]);
        QTRY_COMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown()[0].text, texts[2]);
        QCOMPARE(boxes.shown()[0].icon, MsgIcon::Error);
        QCOMPARE(boxes.shown()[0].caption, texts[3]);
        QVERIFY(boxes.shown()[0].systemModal);
        // The box can be counted while the window is still dealing with it, so the return to the
        // idle state is awaited. Once Exit has its caption back, the checks below expect the rest
        // to be reset as well.
        QTRY_COMPARE(exit->text(), texts[4]);
        QVERIFY(update->isEnabled());
        QVERIFY(child<QStatusBar>(window, "stbState")->currentMessage().isEmpty());
        QVERIFY(!child<QProgressBar>(window, "prbDownload")->isVisible());
        QCOMPARE(logTexts(QDir(m_program).filePath(QStringLiteral("update.log"))), texts.mid(5));
        // Polled because the removal of a partial file may come later than the reset of the
        // window. The list is also empty when the folder does not exist.
        QTRY_VERIFY(QDir(m_documents).entryList(QDir::Files).isEmpty());
    }

    // The download file cannot be created: nothing is reported, only Exit remains.
    void downloadFileCannotBeCreated()
    {
        TfmMain window(
            parameters(), { m_root.uncreatablePath(QStringLiteral("Documents")), folders().cache });
        window.show();
        auto* update = child<QPushButton>(window, "btUpdate");
        auto* exit = child<QPushButton>(window, "btExit");
        update->click();
        QTRY_COMPARE(exit->text(), QStringLiteral("Выход"));
        // Update stays disabled here, whereas downloadFailsWithoutServer() expects it to be
        // enabled again for another try.
        QVERIFY(!update->isEnabled());
        QVERIFY(child<QStatusBar>(window, "stbState")->currentMessage().isEmpty());
        exit->click();
        QVERIFY(!window.isVisible());
        // The start line stands alone: this failure adds no error line to the log.
        QCOMPARE(logTexts(QDir(m_program).filePath(QStringLiteral("update.log"))),
            QStringList { "Начато получение обновления" });
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this .cpp file and
// not in a header.
HV_TEST_MAIN(TestUpdaterWindow)
#include "tst_unmain.moc"

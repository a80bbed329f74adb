/*
 * Checks the update log on two levels: the exact bytes of one formatted line, and what a log
 * object keeps in its file over successive attempts. An attempt begins with checkWriteAccess,
 * which on success leaves the log open for write, and it ends with close.
 */
#include "support/TestMain.h"

#include "platform/FormatSettings.h"
#include "updater/UpdateLog.h"

#include "support/TempFolder.h"

class TestUpdateLog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { platform::FormatSettings::installDefaults(); }

    void lineFormat()
    {
        const QDateTime time(QDate(2026, 3, 5), QTime(7, 4, 9));
        // Day and month are padded to two digits but the hour is not, so 7:04:09 must not become
        // 07:04:09.
        QCOMPARE(UpdateLog::line(time, QStringLiteral("Начато получение обновления")),
            QStringLiteral("05.03.2026 7:04:09   Начато получение обновления\r\n").toUtf8());
    }

    void eachAttemptStartsAfresh()
    {
        testsupport::TempFolder folder;
        const QString path = folder.filePath(UpdateLog::fileName());
        UpdateLog log;
        QVERIFY(log.checkWriteAccess(folder.path()));
        log.write(QStringLiteral("first"));
        log.close();
        log.write(QStringLiteral("after close: not written"));

        QVERIFY(log.checkWriteAccess(folder.path()));
        QVERIFY(log.isOpen());
        log.write(QStringLiteral("second"));
        log.close();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // One line ending in \r\n splits into the line with its \r and an empty tail; a kept
        // "first" would make three pieces.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith("   second\r"));
        QVERIFY(lines[1].isEmpty());
    }

    void folderThatCannotBeCreatedIsNotWritable()
    {
        testsupport::TempFolder folder;
        UpdateLog log;
        QVERIFY(!log.checkWriteAccess(folder.uncreatablePath(QStringLiteral("program"))));
        QVERIFY(!log.isOpen());
    }
};

HV_TEST_MAIN(TestUpdateLog)
#include "tst_updatelog.moc"

/*
 * Checks that time-outs read from an ini file are range-checked and converted before the signing
 * component uses them. Each test writes a Harvella.ini into a temporary folder and loads it into
 * the process-wide Settings. timeouts() then builds a component and compares its whole-second
 * fields, while the deadline tests read the settings back directly in milliseconds. The settings
 * are shared state, so they are put back to their defaults before and after each test.
 */
#include "support/TestMain.h"

#include "components/signature/zkrSSVCore.h"
#include "platform/Settings.h"
#include "support/TempFolder.h"

using platform::Setting;
using platform::Settings;

// How the crypto service's time-outs, written in milliseconds in the program's ini file, reach the
// signing component, whose time-outs are whole seconds.
class TestCryptoServiceSettings : public QObject {
    Q_OBJECT

private slots:
    void init() { Settings::resetToDefaults(); }
    void cleanup() { Settings::resetToDefaults(); }

    void timeouts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("refused"); // a setting error: the default stays, with a warning
        QTest::addColumn<int>("seconds");
        // An empty value means that no line for the key is written to the ini file; -1 seconds
        // means that the key's own default is expected.
        QTest::newRow("the default") << QByteArray() << false << -1;
        QTest::newRow("half a second") << QByteArray("500") << true << -1;
        QTest::newRow("just under a second") << QByteArray("999") << true << -1;
        QTest::newRow("zero, which would be no limit") << QByteArray("0") << true << -1;
        QTest::newRow("negative") << QByteArray("-1000") << true << -1;
        QTest::newRow("one second") << QByteArray("1000") << false << 1;
        // 1500 ms is 1.5 s and becomes 2, so the rounding does not shorten the limit that was
        // asked for.
        QTest::newRow("a second and a half, rounded up") << QByteArray("1500") << false << 2;
        QTest::newRow("five minutes") << QByteArray("300000") << false << 300;
    }

    void timeouts()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, refused);
        QFETCH(int, seconds);
        for (const char* key : { "CryptoSendTimeoutMs", "CryptoReceiveTimeoutMs" }) {
            // init() runs once per data row, but this loop loads two files within one row. Without
            // the reset the first key's value would still be set during the second pass.
            Settings::resetToDefaults();
            testsupport::TempFolder folder;
            QByteArray ini = "[Settings]\n";
            if (!value.isEmpty())
                ini += key + QByteArray("=") + value + "\n";
            // Has to be announced before load(), which gives the warning. Qt Test also fails the
            // row when an announced message does not come, so this checks the warning as well as
            // hiding it.
            if (refused)
                QTest::ignoreMessage(QtWarningMsg,
                    QRegularExpression(QString::fromLatin1(key) + QStringLiteral(" is below 1000")));
            Settings::load(folder.write(QStringLiteral("Harvella.ini"), ini));
            const signature::TSimpleSignVerify component;
            const bool send = qstrcmp(key, "CryptoSendTimeoutMs") == 0;
            // The defaults differ: 300 seconds for sending, 600 for receiving.
            const int expected = seconds >= 0 ? seconds : (send ? 300 : 600);
            QCOMPARE(send ? component.CryptoSendTimeOut : component.CryptoReciveTimeOut, expected);
        }
    }

    // The identity card's total deadline and the crypto call's total deadline have the same floor:
    // zero or less would be no limit at all.
    void totalDeadlines_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("setting");
        QTest::addColumn<qint64>("kept");
        const QByteArray card("IdCardDeadlineMs");
        const QByteArray call("CryptoCallDeadlineMs");
        // The enumerator travels through the data table as an int and is cast back in
        // totalDeadlines().
        const int cardId = int(Setting::IdCardDeadlineMs);
        const int callId = int(Setting::CryptoCallDeadlineMs);
        QTest::newRow("card, ten milliseconds") << card << QByteArray("10") << cardId << qint64(300000);
        QTest::newRow("crypto call, zero") << call << QByteArray("0") << callId << qint64(600000);
        QTest::newRow("crypto call, negative") << call << QByteArray("-1") << callId << qint64(600000);
        QTest::newRow("crypto call, just under a second")
            << call << QByteArray("999") << callId << qint64(600000);
    }
    void totalDeadlines()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(int, setting);
        QFETCH(qint64, kept);
        testsupport::TempFolder folder;
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QString::fromLatin1(key) + QStringLiteral(" is below 1000")));
        Settings::load(
            folder.write(QStringLiteral("Harvella.ini"), "[Settings]\n" + key + "=" + value + "\n"));
        QCOMPARE(Settings::int64(Setting(setting)), kept);
    }

    void totalDeadlineOfOneSecond()
    {
        testsupport::TempFolder folder;
        // Exactly 1000 is the lowest value taken, the neighbour of the refused 999.
        Settings::load(
            folder.write(QStringLiteral("Harvella.ini"), "[Settings]\nCryptoCallDeadlineMs=1000\n"));
        QCOMPARE(Settings::int64(Setting::CryptoCallDeadlineMs), 1000);
    }
};

HV_TEST_MAIN(TestCryptoServiceSettings)
#include "tst_cryptoservicesettings.moc"

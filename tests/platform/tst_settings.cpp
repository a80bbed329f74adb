#include "support/TestMain.h"

#include "platform/Settings.h"

#include <QFile>
#include <QTemporaryDir>

using platform::Setting;
using platform::Settings;

class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("Harvella.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void init() { Settings::resetToDefaults(); }
    void cleanupTestCase() { Settings::resetToDefaults(); }

    void loadTakesTheKeysOfTheSection()
    {
        Settings::load(write("[PathLoader]\nMenuID=1\n"
                             "[settings]\n"
                             "softwareid = \"{00000000-0000-0000-0000-000000000001}\"\n"
                             "CryptoServicePort=50018\n"
                             "DownloadBound=8589934592\n"
                             "SupportMail=\n"
                             "UnknownKey=ignored\n"));
        QCOMPARE(
            Settings::string(Setting::SoftwareID), QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        QCOMPARE(Settings::value(Setting::CryptoServicePort), QVariant(50018));
        QCOMPARE(Settings::value(Setting::DownloadBound), QVariant(qint64(8589934592)));
        QCOMPARE(Settings::string(Setting::SupportMail), QString());
        QCOMPARE(
            Settings::value(Setting::SoapTimeoutMs), Settings::info(Setting::SoapTimeoutMs).defaultValue);
    }

    void wronglyTypedValuesKeepTheDefault_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("word") << QByteArray("CryptoServicePort=port");
        QTest::newRow("empty") << QByteArray("CryptoServicePort=");
        QTest::newRow("fraction") << QByteArray("CryptoServicePort=1,5");
        QTest::newRow("beyond an integer") << QByteArray("CryptoServicePort=4294967296");
    }
    void wronglyTypedValuesKeepTheDefault()
    {
        QFETCH(QByteArray, line);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("CryptoServicePort is not a number"));
        Settings::load(write("[Settings]\n" + line + "\nSoapTimeoutMs=1000\n"));
        QCOMPARE(Settings::value(Setting::CryptoServicePort), QVariant(49018));
        QCOMPARE(Settings::integer(Setting::SoapTimeoutMs), 1000);
    }

    void missingFileOrSectionKeepsTheDefaults()
    {
        Settings::load(m_dir.filePath(QStringLiteral("absent.ini")));
        Settings::load(write("[Proxy]\nProxyServer=proxy:3128\n"));
        for (const auto& row : Settings::table())
            QCOMPARE(Settings::value(row.id), row.defaultValue);
    }

    void everySettingHasOneRowAndAKnownType()
    {
        QSet<QString> keys;
        for (const auto& row : Settings::table()) {
            QVERIFY2(!keys.contains(QLatin1String(row.key)), row.key);
            keys.insert(QLatin1String(row.key));
            const int type = row.defaultValue.typeId();
            QVERIFY2(type == QMetaType::QString || type == QMetaType::Int || type == QMetaType::LongLong
                    || type == QMetaType::Bool,
                row.key);
        }
    }
};

HV_TEST_MAIN(TestSettings)
#include "tst_settings.moc"

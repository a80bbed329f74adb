#include "support/TestMain.h"

#include "support/TempFolder.h"
#include "support/XmlCompare.h"

#include <QFile>
#include <QFileInfo>

using namespace testsupport;

namespace {

QByteArray dataFile(const QString& name)
{
    QFile file(QStringLiteral(HV_TEST_DATA_DIR "/support/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

// A request envelope as the SOAP runtime writes it.
const QByteArray kFixture = dataFile(QStringLiteral("envelope.xml"));

} // namespace

class TestXmlCompare : public QObject {
    Q_OBJECT
private slots:
    void sameStructureInOtherClothes()
    {
        // Other prefixes, attribute order, layout, a comment and no declaration.
        const QByteArray other = dataFile(QStringLiteral("envelope-other-prefixes.xml"));
        HV_COMPARE_XML(other, kFixture);
    }

    void firstDifferenceIsNamed_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << QByteArray("<item>a  b</item>") << QByteArray("<item>a b</item>")
                              << QStringLiteral(
                                     "/Envelope/Body/GetNsiData1/DataArr/item[2] (expected line 11, "
                                     "actual line 11): text \"a  b\" expected, \"a b\" found");
        QTest::newRow("namespace") << QByteArray("urn:dorv_LoaderIntf-Idorv_Loader")
                                   << QByteArray("urn:other")
                                   << QStringLiteral(
                                          "/Envelope/Body/GetNsiData1 (expected line 7, actual line 7): "
                                          "element {urn:dorv_LoaderIntf-Idorv_Loader}GetNsiData1 "
                                          "expected, {urn:other}GetNsiData1 found");
        QTest::newRow("qualified value")
            << QByteArray("xsi:type=\"xsd:int\"") << QByteArray("xsi:type=\"xsd:string\"")
            << QStringLiteral("/Envelope/Body/GetNsiData1/iFuncType (expected line 8, actual line "
                              "8): attribute {http://www.w3.org/2001/XMLSchema-instance}type: "
                              "\"{http://www.w3.org/2001/XMLSchema}int\" expected, "
                              "\"{http://www.w3.org/2001/XMLSchema}string\" found");
        QTest::newRow("missing attribute")
            << QByteArray(" SOAP-ENC:arrayType=\"xsd:string[2]\"") << QByteArray()
            << QStringLiteral(
                   "/Envelope/Body/GetNsiData1/DataArr (expected line 9, actual line 9): attribute "
                   "{http://schemas.xmlsoap.org/soap/encoding/}arrayType missing");
        QTest::newRow("missing element")
            << QByteArray("<item>a  b</item>") << QByteArray()
            << QStringLiteral(
                   "/Envelope/Body/GetNsiData1/DataArr (expected line 9, actual line 9): element item "
                   "(line 11 of the expected) missing");
        QTest::newRow("element missing before others")
            << QByteArray("<iFuncType xsi:type=\"xsd:int\">1</iFuncType>\n      <DataArr")
            << QByteArray("<DataArr")
            << QStringLiteral(
                   "/Envelope/Body/GetNsiData1/iFuncType (expected line 8, actual line 8): element "
                   "iFuncType expected, DataArr found");
        QTest::newRow("not well-formed")
            << QByteArray("</item>\n      </DataArr>") << QByteArray("</item>")
            << QStringLiteral(
                   "/ (actual line 12): the actual document is not well-formed: Opening and ending "
                   "tag mismatch.");
    }

    void firstDifferenceIsNamed()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, message);
        QByteArray changed = kFixture;
        const qsizetype at = changed.lastIndexOf(from);
        QVERIFY(at >= 0);
        changed.replace(at, from.size(), to);
        const XmlComparison comparison = compareXml(kFixture, changed);
        QVERIFY(!comparison.equal);
        QCOMPARE(comparison.message(), message);
    }

    void tempFolderWritesReadsAndBlocks()
    {
        QString root;
        {
            TempFolder folder;
            root = folder.path();
            const QString written
                = folder.writeText(QStringLiteral("ключи/1/key.pem"), QStringLiteral("ключ"));
            QCOMPARE(written, folder.filePath(QStringLiteral("ключи/1/key.pem")));
            QCOMPARE(
                QString::fromUtf8(folder.read(QStringLiteral("ключи/1/key.pem"))), QStringLiteral("ключ"));
            folder.copy(written, QStringLiteral("copy.pem"));
            QCOMPARE(folder.files(),
                (QStringList { QStringLiteral("copy.pem"), QStringLiteral("ключи/1/key.pem") }));
            const QString blocked = folder.uncreatablePath(QStringLiteral("sub/file.bin"));
            QVERIFY_THROWS_EXCEPTION(
                std::runtime_error, folder.write(QStringLiteral("not-a-folder/sub/file.bin"), "x"));
            QVERIFY(!QFileInfo::exists(blocked));
        }
        QVERIFY(!QFileInfo::exists(root));
    }
};

HV_TEST_MAIN(TestXmlCompare)
#include "tst_xmlcompare.moc"

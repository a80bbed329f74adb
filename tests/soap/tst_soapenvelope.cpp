/*
 * Checks the SOAP layer in both directions: what the writer turns a call or an answer into, and
 * what the reader makes of XML, whether it comes from that writer or from hand-written envelopes
 * in another stack's style. Written requests are held against stored fixtures and expected
 * fragments, and written answers are read back and compared value by value. Malformed, faulty or
 * oversized input is expected to end in a SoapError of a particular kind, which the tests tell
 * apart by kind and message text. Most tests are a pair, where the `_data` slot fills a table and
 * the slot of the same name runs once per row. The namespaces and builders at the top are shared,
 * so a change to them reaches several tests and the fixtures at once.
 */
#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapEnvelopeWriter.h"
#include "soap/SoapError.h"

#include "SoapTestData.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>

using namespace soap;

namespace {

// The unit and interface names end up joined as `urn:dorv_LoaderIntf-Idorv_Loader`;
// soapActionIsNamespaceAndOperation pins that exact text.
const QString loaderNs
    = defaultInterfaceNamespace(QStringLiteral("dorv_LoaderIntf"), QStringLiteral("Idorv_Loader"));
const QString loginNs = defaultInterfaceNamespace(QStringLiteral("LoginIntf"), QStringLiteral("ILogin"));
const QString loginClasses = QStringLiteral("urn:LoginClasses");

// Goes into the LoginByPassword fixture, so any change to a value, a name or the member order
// needs the fixture changed too. The Cyrillic login puts multi-byte UTF-8 into the compared bytes.
SoapValue authorisationData()
{
    return SoapValue::object({ loginClasses, QStringLiteral("TAuthorisationData") },
        { { QStringLiteral("Login"), SoapValue::fromString(QStringLiteral("брокер")) },
            { QStringLiteral("Password"),
                SoapValue::fromString(QStringLiteral("5F4DCC3B5AA765D61D8327DEB882CF99")) },
            { QStringLiteral("IDApplication"),
                SoapValue::fromString(QStringLiteral("{7D3B2E51-4C1A-4F0E-9B6A-2F58C1D0A9E4}")) },
            { QStringLiteral("ApplicationVersion"), SoapValue::fromString(QStringLiteral("1.0.28.0")) } });
}

// The defaults (a null key and zeros) are what the request fixtures hold. responseRoundTrip passes
// a real key and trader instead, so that a value lost on the way can't pass for a default.
SoapValue authorizedUserData(const QString& key = {}, int trader = 0)
{
    return SoapValue::object({ loginClasses, QStringLiteral("TAuthorizedUserData") },
        { { QStringLiteral("SessionKey"), SoapValue::fromString(key) },
            { QStringLiteral("IDTrader"), SoapValue::fromInt(trader) },
            { QStringLiteral("IDFirm"), SoapValue::fromInt(0) },
            { QStringLiteral("IDRole"), SoapValue::fromInt(0) } });
}

// A body wrapped in an envelope with other prefixes than ours, as another SOAP stack writes it.
QByteArray foreignEnvelope(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\""
           " xmlns:s=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<soap:Header/><soap:Body>"
        + body + "</soap:Body></soap:Envelope>";
}

// Gives the error that reading raises as a value, so that a test can look at its parts. The status
// 500 is passed along with the XML, and faultCarriesDetailClass expects to find it again in the
// error.
SoapError readError(const QByteArray& xml)
{
    try {
        readEnvelope(xml, 500);
    } catch (const SoapError& e) {
        return e;
    }
    // Reached only when the XML was read without an error. No caller expects the Transport kind or
    // this text, so an unexpected success fails the caller's own checks.
    return SoapError(SoapError::Kind::Transport, QStringLiteral("no error raised"));
}

} // namespace

class TestSoapEnvelope : public QObject {
    Q_OBJECT

private slots:
    // The request envelopes are compared byte for byte with literal fixtures.
    void requestMatchesFixture_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("fixtureName");

        // The operation, its parts and the fixture all come from the shared test data, not from
        // the helpers above.
        QTest::newRow("scalars, text escapes and a string array") << writeRequest(
            soaptest::loaderOperation(QStringLiteral("GetNsiData2")), soaptest::getNsiData2Parts())
                                                                  << "getnsidata2_request.xml";

        // The doubles cover a fraction with no exact binary form (0.1) and a small negative value
        // (-1.5e-7), so the fixture fixes how the writer spells both. The array has no items and
        // the last text is a null string, so empty values are covered as well.
        QTest::newRow("doubles and an empty array")
            << writeRequest({ loaderNs, QStringLiteral("getPriceQuota") },
                   { { QStringLiteral("str_arr"), SoapValue::fromStringList({}) },
                       { QStringLiteral("vfIndicative"), SoapValue::fromDouble(0.1) },
                       { QStringLiteral("vfQuota"), SoapValue::fromDouble(-1.5e-7) },
                       { QStringLiteral("viIsBaseGood"), SoapValue::fromInt(0) },
                       { QStringLiteral("viResult"), SoapValue::fromInt(0) },
                       { QStringLiteral("ErrMes"), SoapValue::fromString(QString()) } })
            << "getpricequota_request.xml";

        // Two object parts in one request, one filled with texts and one holding only defaults.
        QTest::newRow("objects as multi-references")
            << writeRequest({ loginNs, QStringLiteral("LoginByPassword") },
                   { { QStringLiteral("AuthorisationData"), authorisationData() },
                       { QStringLiteral("AuthorizedUserData"), authorizedUserData() } })
            << "loginbypassword_request.xml";

        const QString cryptoClasses = QStringLiteral("urn:CryptoClasses");
        const QString dsl = QStringLiteral("urn:zkrDSLServerIntf");
        // Used both as the type of the single object and as the item type of the two arrays below.
        // An array is told its item type explicitly, which is all the empty one has to go by.
        const SoapType oidRec { dsl, QStringLiteral("TCertificateOIDRec") };
        const SoapValue oid = SoapValue::object(oidRec,
            { { QStringLiteral("OIDName"), SoapValue::fromString("CN") },
                { QStringLiteral("OIDValue"), SoapValue::fromString("Иванов") } });
        // Nests three levels: this object is a part of the request, it holds an array, and that
        // array holds an object. It also carries an empty array and a member with a Null value, so
        // the fixture settles how each of these is written inside an object.
        const SoapValue signer
            = SoapValue::object({ cryptoClasses, QStringLiteral("TSignerCertificateData") },
                { { QStringLiteral("SerialNumber"), SoapValue::fromString("01AF") },
                    { QStringLiteral("ValidFrom"), SoapValue::fromDouble(45000.5) },
                    { QStringLiteral("ProviderType"), SoapValue::fromInt(99999) },
                    { QStringLiteral("SubjectInfo"), SoapValue::array({ oid }, oidRec) },
                    { QStringLiteral("IssuerInfo"), SoapValue::array({}, oidRec) },
                    { QStringLiteral("Missing"), SoapValue() } });
        // The order of the parts is deliberate input: an object of plain members, then the nested
        // one, then a scalar after both. The comparison is by bytes, so reordering them here
        // breaks the match.
        QTest::newRow("nested objects and an array of objects")
            << writeRequest({ loginNs, QStringLiteral("LoginByElectronicSignature") },
                   { { QStringLiteral("AuthorizedUserData"), authorizedUserData() },
                       { QStringLiteral("SignerCertificateData"), signer },
                       { QStringLiteral("IsValid"), SoapValue::fromBool(true) } })
            << "loginbyelectronicsignature_request.xml";
    }
    void requestMatchesFixture()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, fixtureName);
        const QByteArray expected = soaptest::fixture(fixtureName);
        // Even a difference in indentation or attribute order counts, since nothing is parsed
        // here. The request is saved under the fixture's name plus `.actual` in the temporary
        // directory, replacing the file of an earlier run, so the two can be compared with a diff
        // tool.
        if (request != expected) {
            QFile actual(QDir::temp().filePath(fixtureName + QStringLiteral(".actual")));
            if (actual.open(QIODevice::WriteOnly))
                actual.write(request);
            // QFAIL returns from the slot, and the file is flushed and closed as `actual` goes out
            // of scope. The path is named even if the file could not be opened.
            QFAIL(qPrintable(
                QStringLiteral("envelope differs from the fixture; written to ") + actual.fileName()));
        }
    }

    void soapActionIsNamespaceAndOperation()
    {
        // The action is the namespace, a `#` and the operation name, without quotes around it.
        QCOMPARE(SoapOperation({ loaderNs, QStringLiteral("WriteLot") }).soapAction(),
            QByteArray("urn:dorv_LoaderIntf-Idorv_Loader#WriteLot"));
    }

    void unencodableTextIsRefused_data()
    {
        QTest::addColumn<QString>("bad");
        // XML 1.0 has no way to carry this character, not even as a numeric reference, so the
        // writer has to refuse the text instead of escaping it.
        QTest::newRow("control character") << QStringLiteral("a") + QChar(0x01);
        // Here the bad character comes after three that need escaping, so the check must still
        // hold once the writer has begun to replace characters.
        QTest::newRow("control character after references") << QStringLiteral("<&>") + QChar(0x1F);
        // The same after text that takes more than one byte per character in UTF-8.
        QTest::newRow("control character after Cyrillic") << QStringLiteral("лот") + QChar(0x0B);
        // 0xD83D is the first half of a surrogate pair, but a plain `b` follows where the second
        // half is needed, so there is no character to encode.
        QTest::newRow("lone high surrogate") << QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b");
        // The second half of a pair with nothing before it, which is also the whole text.
        QTest::newRow("lone low surrogate") << QString(QChar(0xDE00));
        // A valid UTF-16 unit, yet outside the characters that XML 1.0 allows.
        QTest::newRow("U+FFFE") << QStringLiteral("x") + QChar(0xFFFE);
    }
    void unencodableTextIsRefused()
    {
        QFETCH(QString, bad);
        // As a part of its own, and as an item of a list among good ones.
        const QList<SoapPart> parts[] = { { { QStringLiteral("sParam"), SoapValue::fromString(bad) } },
            { { QStringLiteral("DataArr"), SoapValue::fromStringList({ QStringLiteral("1"), bad }) } } };
        // The message names the element being written when the text was refused. For the list this
        // is the `item` element, not the `DataArr` part around it.
        const QString named[] = { QStringLiteral("\"sParam\""), QStringLiteral("\"item\"") };
        for (int i = 0; i < 2; ++i) {
            try {
                // Refused while the envelope is being built, so the caller gets an exception and
                // no half-written request.
                writeRequest({ loaderNs, QStringLiteral("GetNsiData1") }, parts[i]);
                QFAIL("no error raised");
            } catch (const SoapError& e) {
                // Kind::Request marks a fault in what was to be sent, as opposed to Kind::Response
                // for an answer that can't be read.
                QCOMPARE(e.kind(), SoapError::Kind::Request);
                QVERIFY2(e.message().contains(named[i]), qPrintable(e.message()));
            }
        }
    }

    // A text goes as XML carries it, whatever its characters: as a part's value and as a list's item.
    void textsAreWrittenAsXmlCarriesThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("plain") << QStringLiteral("12,5 ab;C=?@~") << QByteArray("12,5 ab;C=?@~");
        // The carriage return must go as `&#13;`, because an XML parser turns a bare one into a
        // line feed and the text would come back changed. `>` is escaped too, although XML rarely
        // demands it.
        QTest::newRow("references") << QStringLiteral("a&b<c>d\re") << QByteArray("a&amp;b&lt;c&gt;d&#13;e");
        // In element text none of these needs escaping, so they are expected byte for byte.
        QTest::newRow("tab, line feed and quotes as they are")
            << QStringLiteral("a\tb\nc\"d'") << QByteArray("a\tb\nc\"d'");
        // This row and the next mix characters to be escaped with multi-byte ones in both orders,
        // so that neither kind of handling loses what the other has already written.
        QTest::newRow("Cyrillic, then references")
            << QStringLiteral("Лот <1>") << QStringLiteral("Лот &lt;1&gt;").toUtf8();
        QTest::newRow("references, then Cyrillic")
            << QStringLiteral("ОАО \"Хлеб\" & сын") << QStringLiteral("ОАО \"Хлеб\" &amp; сын").toUtf8();
        // Two UTF-16 units that form one character, written as a single UTF-8 sequence. It is the
        // valid counterpart of the lone surrogates refused above.
        QTest::newRow("surrogate pair") << QStringLiteral("x😀y") << QStringLiteral("x😀y").toUtf8();
        // U+FEFF encodes to the same three bytes as a byte order mark. At the start of a value it
        // is ordinary text and must be neither dropped in writing nor skipped in reading.
        QTest::newRow("zero-width no-break space first")
            << QString(QChar(0xFEFF)) + QStringLiteral("x") << QByteArray("\xEF\xBB\xBFx");
    }
    void textsAreWrittenAsXmlCarriesThem()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        // The text goes in three times, once as a part and twice as neighbouring items, so an item
        // that affected the one after it would show.
        const QByteArray xml = writeRequest({ loaderNs, QStringLiteral("WriteLot") },
            { { QStringLiteral("sParam"), SoapValue::fromString(text) },
                { QStringLiteral("DataArr"), SoapValue::fromStringList({ text, text }) } });
        QVERIFY2(xml.contains("<sParam xsi:type=\"xsd:string\">" + written + "</sParam>\n"), xml.constData());
        // The match takes in the line feed and the four spaces between the two items, so it
        // depends on the writer's indentation as well as on the text.
        QVERIFY2(xml.contains(" <item>" + written + "</item>\n    <item>" + written + "</item>\n"),
            xml.constData());
        // The second half of the check: the escaped form must also read back as the original text.
        // A null and an empty QString compare equal, so the empty row passes with either.
        const SoapMessage read = readEnvelope(xml);
        QCOMPARE(read.part(u"sParam").toString(), text);
        QCOMPARE(read.part(u"DataArr").toStringList(), QStringList({ text, text }));
    }

    // What the writer produces, the reader reads back unchanged (the fakes answer with writeResponse).
    void responseRoundTrip()
    {
        // The values are chosen to be easy to damage: a carriage return with markup characters, an
        // empty item in mid-list, an item with blanks at both ends, and a Null part.
        const QByteArray xml = writeResponse({ loginNs, QStringLiteral("LoginByPassword") },
            { { QStringLiteral("return"), SoapValue::fromBool(true) },
                { QStringLiteral("AuthorizedUserData"),
                    authorizedUserData(QStringLiteral("ключ\r\n&<>"), 42) },
                { QStringLiteral("List"),
                    SoapValue::fromStringList({ QStringLiteral("x"), QString(), QStringLiteral(" y ") }) },
                { QStringLiteral("Nothing"), SoapValue() },
                { QStringLiteral("Quota"), SoapValue::fromDouble(1234.5678) } });
        const SoapMessage message = readEnvelope(xml);
        // The writer adds `Response` to the operation name, and the reader reports the element as
        // it was written.
        QCOMPARE(message.element, QStringLiteral("LoginByPasswordResponse"));
        QCOMPARE(message.ns, loginNs);
        QCOMPARE(message.returnValue().toBool(), true);
        // Asked for in lower case though written as `AuthorizedUserData`, since part names match
        // without regard to case.
        const SoapValue& user = message.part(u"authorizeduserdata");
        QCOMPARE(user.type().name, QStringLiteral("TAuthorizedUserData"));
        QCOMPARE(user.member(u"SessionKey").toString(), QStringLiteral("ключ\r\n&<>"));
        QCOMPARE(user.member(u"IDTrader").toInt(), 42);
        // The blanks around `y` and the empty item survive, so the list keeps its length and
        // positions.
        QCOMPARE(message.part(u"List").toStringList(), QStringList({ "x", "", " y " }));
        // A part written as Null and one that was never written both read as Null here; hasPart
        // tells them apart, as nilReading shows.
        QVERIFY(message.part(u"Nothing").isNull());
        // QCOMPARE allows doubles a small relative difference, so this doesn't demand the very
        // same bits.
        QCOMPARE(message.part(u"Quota").toDouble(), 1234.5678);
        QVERIFY(message.part(u"Absent").isNull());

        // The same reader takes requests too, and there the element is the bare operation name
        // without a suffix.
        const SoapMessage request
            = readEnvelope(writeRequest({ loaderNs, QStringLiteral("GetViewBidCountN") },
                { { QStringLiteral("sParams"), SoapValue::fromString("p") } }));
        QCOMPARE(request.element, QStringLiteral("GetViewBidCountN"));
        QCOMPARE(request.part(u"sParams").toString(), QStringLiteral("p"));
    }

    // Another SOAP stack's spelling of the same answers.
    void tolerantReading_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<int>("trader");

        // The return value is found under `RESULT` as well as under `return`, in any case. The
        // struct stands directly in its part, and its number has no type attribute, so toInt works
        // from the text alone.
        QTest::newRow("inline struct, Result in capitals")
            << foreignEnvelope("<m:FooResponse xmlns:m=\"urn:x\"><RESULT i:type=\"s:string\">ok</RESULT>"
                               "<Arr enc:arrayType=\"s:string[2]\"><i>a</i><i>b</i></Arr>"
                               "<User><IDTrader>7</IDTrader></User></m:FooResponse>")
            << "ok" << QStringList { "a", "b" } << 7;
        // `Arr` leads to `#a`, whose two items both point to `#s`, giving `z` twice; one target
        // may serve several references. `User` leads to `#u`, which is itself only a reference to
        // `#u2`, where ` 9 ` is read as 9 despite its blanks.
        QTest::newRow("multi-references, shared and chained") << foreignEnvelope(
            "<m:FooResponse xmlns:m=\"urn:x\"><Return href=\"#r\"/>"
            "<Arr href=\"#a\"/><User href=\"#u\"/></m:FooResponse>"
            "<s1 id=\"r\" i:type=\"s:string\">ok</s1>"
            "<a id=\"a\" i:type=\"enc:Array\"><item href=\"#s\"/><item href=\"#s\"/></a>"
            "<s id=\"s\">z</s><u id=\"u\" href=\"#u2\"/><u2 id=\"u2\"><IDTrader> 9 </IDTrader></u2>")
                                                              << "ok" << QStringList { "z", "z" } << 9;
        // With neither an array type nor item types, the children's texts still make a list. There
        // is no `User` at all, so the trader is expected to be 0.
        QTest::newRow("array without an array type") << foreignEnvelope(
            "<FooResponse><return>ok</return><Arr><string>a</string><string>b</string></Arr>"
            "</FooResponse>") << "ok" << QStringList { "a", "b" }
                                                     << 0;
        // Both spellings of nil, `true` and `1`, count. The conversions of a Null then give an
        // empty text, an empty list and 0 instead of an error.
        QTest::newRow("nil and absent parts") << foreignEnvelope(
            "<FooResponse><return i:nil=\"true\"/><Arr i:nil=\"1\"/><User i:nil=\"true\"/></FooResponse>")
                                              << QString() << QStringList() << 0;
    }
    void tolerantReading()
    {
        QFETCH(QByteArray, xml);
        const SoapMessage message = readEnvelope(xml);
        QTEST(message.returnValue().toString(), "returned");
        QTEST(message.part(u"arr").toStringList(), "list");
        // In the rows without a usable `User` this chain runs on a Null: its member is again
        // something that converts to 0, so callers needn't check each step.
        QTEST(message.part(u"user").member(u"idtrader").toInt(), "trader");
    }

    void stringListIsAnArrayOfStrings_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("none") << QStringList();
        QTest::newRow("one empty") << QStringList { QString() };
        QTest::newRow("escapes and Cyrillic") << QStringList { QStringLiteral("a<b&c"), QString(),
            QStringLiteral("Пшеница \"3\""), QStringLiteral(" ") };
        // Short and long items alike, plain or not at their very end.
        QStringList lengths;
        // Three items for each length from 0 to 160, 483 in all: a plain run of one letter, then a
        // run of sevens ending in `&`, then one ending in a Cyrillic letter. The character that
        // needs care thus falls once on every offset from 0 to 160. For length 27 the plain item
        // is 27 times `b`, as 27 % 26 is 1.
        for (int length = 0; length <= 160; ++length) {
            lengths.append(QString(length, QLatin1Char('a' + length % 26)));
            lengths.append(QString(length, QLatin1Char('7')) + QStringLiteral("&"));
            lengths.append(QString(length, QLatin1Char('7')) + QStringLiteral("й"));
        }
        // All the lengths go into one list, so short and long items also stand side by side.
        QTest::newRow("every length up to a long one") << lengths;
    }
    void stringListIsAnArrayOfStrings()
    {
        QFETCH(QStringList, texts);
        QList<SoapValue> strings;
        for (const QString& text : texts)
            strings.append(SoapValue::fromString(text));
        const SoapType string = SoapType::xsd(QStringLiteral("string"));
        // The same list is built in two ways, from texts at once and from separate string values.
        // The rest of the test demands that no caller can tell them apart.
        const SoapValue list = SoapValue::fromStringList(texts);
        const SoapValue array = SoapValue::array(strings, string);
        QCOMPARE(list.kind(), SoapValue::Kind::Array);
        QCOMPARE(list.type().name, string.name);
        QCOMPARE(list.type().ns, string.ns);
        QCOMPARE(list.toStringList(), texts);
        QCOMPARE(list.items().size(), texts.size());
        // items() must give full values with a kind, a text and a type, even for a list that was
        // made from bare texts.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QCOMPARE(list.items().at(i).kind(), SoapValue::Kind::Scalar);
            QCOMPARE(list.items().at(i).text(), texts.at(i));
            QCOMPARE(list.items().at(i).type().name, string.name);
        }
        const SoapOperation operation { QStringLiteral("urn:x"), QStringLiteral("Put") };
        // Both forms must produce the same bytes, so the choice between them never shows in a
        // request.
        QCOMPARE(writeRequest(operation, { { QStringLiteral("A"), list } }),
            writeRequest(operation, { { QStringLiteral("A"), array } }));
        // The response is used here because returnValue then finds the list under `return`.
        QCOMPARE(readEnvelope(writeResponse(operation, { { QStringLiteral("return"), list } }))
                     .returnValue()
                     .toStringList(),
            texts);
    }

    void memberNamesMatchWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << "IDTrader"
                              << "IDTrader" << true;
        QTest::newRow("other case") << "IDTrader"
                                    << "idtRADER" << true;
        // The name asked for is a prefix of the written one. Comparing only up to the shorter
        // length would wrongly find it; the next row is the reverse case.
        QTest::newRow("shorter") << "IDTrader"
                                 << "IDTrade" << false;
        QTest::newRow("longer") << "IDTrader"
                                << "IDTraders" << false;
        QTest::newRow("other letter") << "IDTrader"
                                      << "IDTrades" << false;
        QTest::newRow("Cyrillic, other case") << "Лот_1"
                                              << "лОТ_1" << true;
        // Starts alike in ASCII and goes on in Cyrillic, so a comparison that handled only ASCII
        // letters would miss the match.
        QTest::newRow("Cyrillic after ASCII") << "idЛот"
                                              << "IDлот" << true;
        QTest::newRow("Cyrillic, longer") << "Лот"
                                          << "Лоты" << false;
        // U+212A is not an ASCII character but folds to the ASCII `k`. An ASCII name can therefore
        // equal a non-ASCII one, and a shortcut that treats them as different would fail here and
        // in the next row.
        QTest::newRow("Kelvin sign folds to k") << "\u212Aey"
                                                << "key" << true;
        QTest::newRow("k asked for a Kelvin sign") << "a\u212A"
                                                   << "AK" << true;
        // `Σ` and the final form `ς` both fold to `σ`. Only case folding makes them equal, as
        // lower-casing `Σ` alone gives `σ`, not `ς`.
        QTest::newRow("final sigma folds as sigma") << "ΣΟΦ"
                                                    << "ςοφ" << true;
    }
    void memberNamesMatchWithoutRegardToCase()
    {
        QFETCH(QString, written);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        // The same struct is made twice, once in code and once by reading XML, because lookup must
        // work alike on both. The written name becomes an element name below, so a new row needs
        // one that is valid in XML.
        const SoapValue built = SoapValue::object(
            { QStringLiteral("urn:x"), QStringLiteral("T") }, { { written, SoapValue::fromInt(5) } });
        const SoapMessage message = readEnvelope(foreignEnvelope(
            "<FooResponse><S><" + written.toUtf8() + ">5</" + written.toUtf8() + "></S></FooResponse>"));
        const SoapValue read = message.part(u"S");
        for (const SoapValue& value : { built, read }) {
            // A missing member converts to 0, which is why the stored value is 5.
            QCOMPARE(value.member(asked).toInt(), found ? 5 : 0);
            // findMember takes several names to try. `none` matches nothing, so the result depends
            // on the search going on to the second name.
            QCOMPARE(value.findMember({ u"none", asked }).has_value(), found);
            QCOMPARE(value.members().size(), 1);
            // Matching ignores case, but the name is kept in the spelling it was written with.
            QCOMPARE(value.members().first().name, written);
        }
    }

    void faultCarriesDetailClass_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detailClass");
        QTest::addColumn<QString>("detailMessage");

        // A fault from our own writer, with the same text as the fault's message and as the
        // message inside its detail.
        QTest::newRow("ours") << writeFault(QStringLiteral("SOAP-ENV:Server"),
            QStringLiteral("Неверный пароль"), { loginClasses, QStringLiteral("ELoginException") },
            QStringLiteral("Неверный пароль"))
                              << "Неверный пароль"
                              << "ELoginException"
                              << "Неверный пароль";
        // Without a detail, its class and message are both empty, and the fault's own text
        // remains.
        QTest::newRow("no detail") << writeFault(
            QStringLiteral("SOAP-ENV:Client"), QStringLiteral("Bad request"))
                                   << "Bad request" << QString() << QString();
        // With `faultstring` empty, the message falls back to the fault code. The detail holds
        // only a reference, so its class and message come from the element with id 1, which stands
        // after the fault in the body. The class is expected without its prefix `x:`.
        QTest::newRow("detail by reference, text only in the code") << foreignEnvelope(
            "<soap:Fault><faultcode>soap:Server</faultcode><faultstring/>"
            "<detail><e href=\"#1\"/></detail></soap:Fault>"
            "<x:ECryptoException id=\"1\" xmlns:x=\"urn:CryptoClasses\" i:type=\"x:ECryptoException\">"
            "<Message>no key</Message></x:ECryptoException>") << "soap:Server"
                                                                    << "ECryptoException"
                                                                    << "no key";
    }
    void faultCarriesDetailClass()
    {
        QFETCH(QByteArray, xml);
        const SoapError error = readError(xml);
        QCOMPARE(error.kind(), SoapError::Kind::Fault);
        // The status readError passed in, not something found in the XML.
        QCOMPARE(error.httpStatus(), 500);
        QTEST(error.message(), "message");
        QTEST(error.detailClass(), "detailClass");
        QTEST(error.detailMessage(), "detailMessage");
    }

    void unreadableResponseIsRefused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason");

        QTest::newRow("empty") << QByteArray() << "Premature end of document";
        // Well-formed XML, so only the check of the root element can refuse it.
        QTest::newRow("html") << QByteArray("<html><body>Bad gateway</body></html>") << "not a SOAP envelope";
        // Cuts 30 bytes off the end of a good answer, so the XML breaks off before the envelope is
        // closed.
        QTest::newRow("truncated") << writeResponse(
            { loaderNs, "WriteLot" }, { { "return", SoapValue::fromBool(true) } })
                                          .chopped(30)
                                   << "Premature end of document";
        QTest::newRow("not xml") << QByteArray("x\x9c\x01\x02") << "line 1";
        // Relies on foreignEnvelope writing the body's tags next to each other when it is given
        // nothing; with anything between them, the replacement would find no match.
        QTest::newRow("no body") << foreignEnvelope("").replace("<soap:Body></soap:Body>", "") << "no body";
        QTest::newRow("empty body") << foreignEnvelope("") << "the body is empty";
        // The declaration itself is refused, so the entity it defines is never put in place of
        // `&x;`.
        QTest::newRow("document type")
            << QByteArray("<!DOCTYPE e [<!ENTITY x \"y\">]><e>&x;</e>") << "document type declaration";
        QTest::newRow("unknown reference")
            << foreignEnvelope("<R><return href=\"#9\"/></R>") << "has no element";
        // The element with id 1 contains a reference to itself one level down, so following it
        // would never end.
        QTest::newRow("reference cycle")
            << foreignEnvelope("<R><return href=\"#1\"/></R><a id=\"1\"><b href=\"#1\"/></a>") << "cycle";
        // The element is its own target, without a child in between. This takes the path for
        // chained references, which must notice the cycle too.
        QTest::newRow("reference to itself")
            << foreignEnvelope("<R><return href=\"#1\"/></R><a id=\"1\" href=\"#1\"/>")
            << "references form a cycle";
        QTest::newRow("bad UTF-8 on the second line") << foreignEnvelope(
            "<R><return>\n  ab\xC3"
            "(cd</return></R>") << "Encountered incorrectly encoded content. (line 3, column 5)";
        // The 200 elements are all closed properly, so it is the limit on depth that refuses this
        // and not the XML parser.
        QByteArray deep = foreignEnvelope(
            "<R>" + QByteArray("<a>").repeated(200) + QByteArray("</a>").repeated(200) + "</R>");
        QTest::newRow("nesting") << deep << "nest too deeply";
        QTest::newRow("two roots") << QByteArray("<a/><b/>") << "line 1";
    }
    void unreadableResponseIsRefused()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        // Each row must give the Response kind, even where the XML parser itself finds the error.
        // The reason need only occur somewhere in the message.
        const SoapError error = readError(xml);
        QCOMPARE(error.kind(), SoapError::Kind::Response);
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }

    // Every answer is read afresh: one whose reading stopped midway leaves nothing to the next,
    // neither its open elements nor the namespaces they declared.
    void readingStartsAfresh_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<bool>("refused");

        // Declares `m` and also `x`, which it doesn't use. The test later uses `x` without
        // declaring it, to see whether this declaration is still remembered.
        const QByteArray declaring = "<m:R xmlns:m=\"urn:m\" xmlns:x=\"urn:x\"><return>1</return></m:R>";
        QTest::newRow("read whole") << foreignEnvelope(declaring) << false;
        // The closing tags of the body and envelope take 28 bytes, so 40 reaches 12 further, into
        // `</return>`. Reading stops with `return` and `m:R` still open.
        QTest::newRow("truncated inside") << foreignEnvelope(declaring).chopped(40) << true;
        // Here the XML is in order and the reader gives up by itself at the depth limit, with many
        // elements open and `x` declared.
        QTest::newRow("stopped by the reader's own rule") << foreignEnvelope("<R xmlns:x=\"urn:x\">"
            + QByteArray("<a>").repeated(200) + QByteArray("</a>").repeated(200) + "</R>")
                                                          << true;
    }
    void readingStartsAfresh()
    {
        QFETCH(QByteArray, first);
        bool refused = false;
        try {
            readEnvelope(first);
        } catch (const SoapError&) {
            refused = true;
        }
        // Confirms that the first reading ended as the row intends; otherwise the checks below
        // would prove nothing about an interrupted one.
        QTEST(refused, "refused");

        // Each row's first answer declared `x`, but this one does not. If the declaration had
        // stayed behind, this would be read without an error and the message would lack the
        // expected words.
        const SoapError undeclared = readError(foreignEnvelope("<x:R><return>2</return></x:R>"));
        QVERIFY2(undeclared.message().contains("not declared"), qPrintable(undeclared.message()));
        // A good answer right after a refused one, in each row. It declares `m` anew and must be
        // read in full.
        const SoapMessage next
            = readEnvelope(foreignEnvelope("<m:R xmlns:m=\"urn:m\"><return>3</return></m:R>"));
        QCOMPARE(next.ns, QStringLiteral("urn:m"));
        QCOMPARE(next.returnValue().toInt(), 3);
    }

    // A nil string is empty, not absent; nil of any other type, or without one, is Null.
    void nilReading()
    {
        const SoapMessage message
            = readEnvelope(foreignEnvelope("<FooResponse><sRezult i:nil=\"true\" "
                                           "i:type=\"s:string\"/><iRezult i:nil=\"true\" i:type=\"s:int\"/>"
                                           "<Untyped i:nil=\"true\"/></FooResponse>"));
        // hasPart is what separates a nil part from an absent one, because part() gives a Null for
        // both `iRezult` and a name that isn't there.
        QVERIFY(message.hasPart(u"sRezult"));
        QCOMPARE(message.part(u"sRezult").kind(), SoapValue::Kind::Scalar);
        QCOMPARE(message.part(u"sRezult").toString(), QString());
        QVERIFY(message.hasPart(u"iRezult"));
        QVERIFY(message.part(u"iRezult").isNull());
        QVERIFY(message.part(u"Untyped").isNull());
        QVERIFY(!message.hasPart(u"Absent"));
    }

    // Each item's kind is decided as it is read: a list of scalars and a list that mixes kinds read
    // alike, item by item.
    void listItemsKeepTheirKinds()
    {
        // The second item of `A` is an empty element and the third has blanks around its letter;
        // as strings, both must keep their exact text.
        const SoapMessage message
            = readEnvelope(foreignEnvelope("<FooResponse><A enc:arrayType=\"s:string[3]\"><i "
                                           "i:type=\"s:string\">a</i><i i:type=\"s:string\"/>"
                                           "<i i:type=\"s:string\"> c </i></A>"
                                           "<M enc:arrayType=\"s:anyType[3]\"><i>a</i><i><x>1</x></i><i "
                                           "i:type=\"s:int\">2</i></M></FooResponse>"));
        const SoapValue compact = message.part(u"A");
        QCOMPARE(compact.type().name, QStringLiteral("string"));
        QCOMPARE(compact.toStringList(), QStringList({ "a", "", " c " }));
        QCOMPARE(compact.items().size(), 3);
        QCOMPARE(compact.items().at(2).text(), QStringLiteral(" c "));
        QCOMPARE(compact.items().at(2).type().name, QStringLiteral("string"));

        // No item here follows from the one before: bare text becomes a scalar, an element with a
        // child becomes a struct, and the last takes its type from its own attribute.
        const SoapValue mixed = message.part(u"M");
        QCOMPARE(mixed.items().size(), 3);
        QCOMPARE(mixed.items().at(0).text(), QStringLiteral("a"));
        QCOMPARE(mixed.items().at(1).member(u"x").toInt(), 1);
        QCOMPARE(mixed.items().at(2).type().name, QStringLiteral("int"));
    }

    // Texts of any length read back whole, long ones among short ones; text beside children (an
    // indentation, a stray word) is not part of a struct, and what a reference or nil element holds
    // is not its value.
    void textsAndTheirNeighbours()
    {
        const QString longText = QString(40000, u'ж') + u'!';
        // This text and the next lie on either side of 32768 characters, so that a limit at that
        // length would show as a cut or lost text.
        const QString edgeText = QString(32767, u'x');
        const QString overEdge = QString(32768, u'y');
        // The items are joined with `</i><i>` and then wrapped in `<i>` and `</i>`, which gives
        // five elements, the second of them empty. Nothing is escaped, so the texts must not
        // contain markup characters.
        const SoapMessage message = readEnvelope(foreignEnvelope("<FooResponse><A>"
            + QStringList({ longText, QString(), edgeText, overEdge, QStringLiteral("a") })
                  .join(QStringLiteral("</i><i>"))
                  .prepend(QStringLiteral("<i>"))
                  .append(QStringLiteral("</i>"))
                  .toUtf8()
            + "</A><S>\n  stray <x>1</x>\n  <y>2</y>\n</S>"
              "<R href=\"#1\"><junk id=\"2\">3</junk></R><N i:nil=\"true\"><z>4</z></N>"
              "</FooResponse><v id=\"1\">ok</v>"));
        // The long text is 40000 two-byte letters and a closing `!`; the mark at the end reveals a
        // text that was cut short.
        QCOMPARE(message.part(u"A").toStringList(),
            QStringList({ longText, QString(), edgeText, overEdge, QStringLiteral("a") }));
        const SoapValue s = message.part(u"S");
        QCOMPARE(s.kind(), SoapValue::Kind::Struct);
        // Only `x` and `y` count as members. The word `stray` and the line feeds around the
        // children leave no trace.
        QCOMPARE(s.members().size(), 2);
        QCOMPARE(s.member(u"y").toInt(), 2);
        // The value comes from the element with id 1, and the `junk` inside the referring element
        // is passed over.
        QCOMPARE(message.part(u"R").toString(), QStringLiteral("ok"));
        // Nil wins over the child `z`: the part is present but Null, not a struct.
        QVERIFY(message.hasPart(u"N"));
        QVERIFY(message.part(u"N").isNull());
    }

    // The reading itself is bounded: by a number of elements, a deadline and a cancel flag.
    void readingLimits_data()
    {
        // A number that readingLimits turns into the one limit to set: 0 for elements, 1 for the
        // deadline, 2 for the cancel flag.
        QTest::addColumn<int>("limit");
        // The kind travels through the table as an int and is compared as one.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("elements") << 0 << int(SoapError::Kind::Response)
                                  << "The response could not be read: it has more than 5000 elements";
        QTest::newRow("deadline") << 1 << int(SoapError::Kind::Timeout)
                                  << QString::fromLatin1(transportText::timeout);
        QTest::newRow("cancelled") << 2 << int(SoapError::Kind::Cancelled)
                                   << QString::fromLatin1(transportText::cancelled);
    }
    void readingLimits()
    {
        QFETCH(int, limit);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const QByteArray xml = writeResponse({ loaderNs, QStringLiteral("GetNsiData2") },
            { { QStringLiteral("return"),
                SoapValue::fromStringList(QStringList(20000, QStringLiteral("x"))) } });
        // First the answer is read with the default limits, which must let 20000 items through.
        // This shows that the refusal below is due to the limit set here and not to the answer.
        QCOMPARE(readEnvelope(xml).returnValue().toStringList().size(), 20000);
        // The limits hold only a pointer to this flag, so it must outlive the reading. It is set
        // from the start, so the reading has to stop by itself at one of its checks.
        const std::atomic<bool> cancelled { true };
        ReadLimits limits;
        // One limit per row, the others left at their defaults, so the kind of error shows which
        // of them acted. A deadline of 0 has already expired when reading begins.
        if (limit == 0)
            limits.maxElements = 5000;
        else if (limit == 1)
            limits.deadline = QDeadlineTimer(0);
        else
            limits.cancelled = &cancelled;
        try {
            readEnvelope(xml, 200, limits);
            QFAIL("no error raised");
        } catch (const SoapError& e) {
            QCOMPARE(int(e.kind()), kind);
            // The whole message is compared, not a part of it, so the limit's number and the
            // shared transport texts are fixed here.
            QCOMPARE(e.message(), message);
        }
    }

    void scalarConversions()
    {
        // An empty type: the conversions go by the text and the method called, not by a declared
        // type.
        const SoapType any;
        QCOMPARE(SoapValue::scalar(" -17 ", any).toInt(), -17);
        QCOMPARE(SoapValue::scalar("1", any).toBool(), true);
        QCOMPARE(SoapValue::scalar("false", any).toBool(), false);
        // Accepts either infinity; the sign isn't checked.
        QVERIFY(std::isinf(SoapValue::scalar("-INF", any).toDouble()));
        // A Null converts to 0, whereas text that is no number raises an error, as the lines below
        // show.
        QCOMPARE(SoapValue().toInt(), 0);
        // The leading 12 is not taken on its own; the whole text must be a number.
        QVERIFY_THROWS_EXCEPTION(SoapError, SoapValue::scalar("12x", any).toInt());
        // 99999999999 is beyond the 2147483647 that a 32-bit int can hold, and must be refused
        // rather than wrapped or clipped.
        QVERIFY_THROWS_EXCEPTION(SoapError, SoapValue::scalar("99999999999", any).toInt());
        // Only a point separates decimals, whatever the locale; a comma is an error and not a 1.
        QVERIFY_THROWS_EXCEPTION(SoapError, SoapValue::scalar("1,5", any).toDouble());
        QVERIFY_THROWS_EXCEPTION(SoapError, SoapValue::scalar("yes", any).toBool());
        // A struct has no text of its own, so asking for one is an error and doesn't give an empty
        // string.
        QVERIFY_THROWS_EXCEPTION(SoapError, authorizedUserData().toString());
    }
};

// The class is defined in a .cpp file, so the moc output has to be included here, after the class
// it refers to.
HV_TEST_MAIN(TestSoapEnvelope)
#include "tst_soapenvelope.moc"

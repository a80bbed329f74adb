// The XML reader under the SOAP answers: what it hands out of well-formed documents (names and
// namespaces, texts with their references and line ends, attributes), the encodings it reads, and
// where it stops a document that is not well-formed, with what message and position.
#include "soap/XmlPullReader.h"

#include <QStringEncoder>
#include <QTest>

using soap::XmlPullReader;
using Token = XmlPullReader::Token;

namespace {

// The reader hands out UTF-8 bytes whatever encoding the document came in, so this one decoding
// serves every field that goes into the token line.
QString utf8(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes);
}

// Every token of the document in one line: S{ns}name[{ns}attribute=value …], C"text", E{ns}name,
// then END, DOCTYPE, or the error with its line and column.
QString tokens(QByteArrayView xml)
{
    XmlPullReader reader(xml);
    QStringList out;
    // The bound turns a reader that never reaches a final token into the result "no end", which
    // fails the comparison instead of hanging the test run.
    for (int guard = 0; guard < 100000; ++guard) {
        switch (reader.readNext()) {
        case Token::StartElement: {
            // The two values go in through one arg() call, which replaces both markers at once; a
            // percent sign and digit inside the first value are therefore not taken for a marker.
            QString start = QStringLiteral("S{%1}%2").arg(utf8(reader.namespaceUri()), utf8(reader.name()));
            QStringList attributes;
            for (const XmlPullReader::Attribute& a : reader.attributes())
                attributes
                    << QStringLiteral("{%1}%2=%3").arg(utf8(a.namespaceUri), utf8(a.name), utf8(a.value));
            if (!attributes.isEmpty())
                start += QLatin1Char('[') + attributes.join(QLatin1Char(' ')) + QLatin1Char(']');
            out << start;
            break;
        }
        case Token::EndElement:
            out << QStringLiteral("E{%1}%2").arg(utf8(reader.namespaceUri()), utf8(reader.name()));
            break;
        case Token::Characters: out << QStringLiteral("C\"%1\"").arg(utf8(reader.text())); break;
        // Returning here keeps whatever follows the declaration out of the line, so such a
        // document gives DOCTYPE as its last token.
        case Token::DocumentType: out << QStringLiteral("DOCTYPE"); return out.join(QLatin1Char(' '));
        case Token::EndDocument: out << QStringLiteral("END"); return out.join(QLatin1Char(' '));
        case Token::Invalid:
            out << QStringLiteral("ERR %1 (%2:%3)")
                       .arg(reader.errorString())
                       .arg(reader.lineNumber())
                       .arg(reader.columnNumber());
            return out.join(QLatin1Char(' '));
        }
    }
    return QStringLiteral("no end");
}

// The last token's text: the error of a document that is not well-formed.
QString ending(QByteArrayView xml)
{
    // When there is no error in the line, lastIndexOf() gives -1 and mid() then returns the whole
    // line, so a document wrongly accepted shows all its tokens in the failure message.
    const QString all = tokens(xml);
    return all.mid(all.lastIndexOf(QLatin1String("ERR ")));
}

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name with _data to
// fill its rows. The two names of such a pair must change together, and so must the column names
// and the names fetched.
class TestXmlPullReader : public QObject {
    Q_OBJECT

private slots:
    void wellFormedDocumentsAreReadAsWritten_data()
    {
        // The documents are wrapped in QByteArray to match this column's type; a bare literal
        // streamed into a row becomes a QString, which is what the second column wants.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("expected");

        QTest::newRow("declaration, prefixes, empty element")
            << QByteArray("<?xml version=\"1.0\"?>\n<e:a xmlns:e=\"urn:e\" x=\"1\"><e:b/></e:a>")
            << "S{urn:e}a[{}x=1] S{urn:e}b E{urn:e}b E{urn:e}a END";
        // The empty xmlns on b also covers its child c, and ends with b: the sibling d is in urn:d
        // again.
        QTest::newRow("default namespace, undeclared again, attribute without a prefix has none")
            << QByteArray("<a xmlns=\"urn:d\" y='2'><b xmlns=\"\"><c/></b><d/></a>")
            << "S{urn:d}a[{}y=2] S{}b S{}c E{}c E{}b S{urn:d}d E{urn:d}d E{urn:d}a END";
        // The inner binding of p gives c urn:2. Once b is closed the outer one is back, for the
        // element d and its attribute t alike.
        QTest::newRow("a prefix bound inside holds inside only")
            << QByteArray("<a xmlns:p=\"urn:1\"><b xmlns:p=\"urn:2\"><p:c/></b><p:d p:t=\"v\"/></a>")
            << "S{}a S{}b S{urn:2}c E{urn:2}c E{}b S{urn:1}d[{urn:1}t=v] E{urn:1}d E{}a END";
        QTest::newRow("the xml prefix needs no declaration") << QByteArray(
            "<a xml:lang=\"ru\"/>") << "S{}a[{http://www.w3.org/XML/1998/namespace}lang=ru] E{}a END";
        // Decimal 1051 is U+041B (Л) and hex 43e is U+043E (о), so both notations are covered. The
        // text consists of four references and a letter but must arrive as a single Characters
        // token; 1F600 needs four bytes in UTF-8.
        QTest::newRow("references in texts and attributes")
            << QByteArray("<a t=\"&lt;&#1051;&#x43e;&quot;\">&amp;&apos;&gt;&#x1F600;x</a>")
            << QString::fromUtf8("S{}a[{}t=<Ло\"] C\"&'>😀x\" E{}a END");
        // A carriage return with its line feed counts as one line end, so "1\r\n2" gives one space
        // and not two. In the text a lone carriage return becomes a line feed as well.
        QTest::newRow("line ends are one line feed; white space in attributes a space")
            << QByteArray("<a t=\"1\r\n2\t3\n4\">x\r\ny\rz</a>") << "S{}a[{}t=1 2 3 4] C\"x\ny\nz\" E{}a END";
        // The reference stays the five characters &amp; here, as CDATA has no references; only the
        // line end changes.
        QTest::newRow("CDATA as it is, its line ends normalised")
            << QByteArray("<a><![CDATA[<b>&amp;\r\n]]></a>") << "S{}a C\"<b>&amp;\n\" E{}a END";
        // The <b> inside the comment must not open an element, and the comment and line feed after
        // the root are no extra content.
        QTest::newRow("comments and instructions passed over")
            << QByteArray("<!-- c --><?pi x?><a><!-- <b> --><?pi?>t</a><!-- end -->\n")
            << "S{}a C\"t\" E{}a END";
        QTest::newRow("UTF-8 with a byte-order mark")
            << QByteArray("\xEF\xBB\xBF<a>\xD0\x9B</a>") << QString::fromUtf8("S{}a C\"Л\" E{}a END");
        QTest::newRow("a document type declaration stops the reading")
            << QByteArray("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>") << "DOCTYPE";
    }
    void wellFormedDocumentsAreReadAsWritten()
    {
        QFETCH(QByteArray, xml);
        // QTEST compares with the named column of the current row, so no QFETCH for it is needed.
        QTEST(tokens(xml), "expected");
    }

    // A document in another encoding is read as the same characters in UTF-8.
    void otherEncodingsAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("xml");

        // The marker takes the encoding's name, so that each row's declaration agrees with the
        // bytes it is encoded to.
        const QString text
            = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><a t=\"Лот\">Пшеница</a>");
        // Qt converts the Unicode encodings and Latin-1 by itself, while others such as this one
        // depend on how Qt was built. Where the codec is missing, the check below fails here and
        // no row is added.
        QStringEncoder cp1251("windows-1251");
        QVERIFY(cp1251.isValid());
        QTest::newRow("windows-1251") << QByteArray(cp1251.encode(text.arg(QLatin1String("windows-1251"))));
        // The name UTF-16 does not tell the byte order; the mark at the front of the bytes does.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QTest::newRow("UTF-16 with its mark") << QByteArray(utf16.encode(text.arg(QLatin1String("UTF-16"))));
        QTest::newRow("UTF-8 named") << text.arg(QLatin1String("UTF-8")).toUtf8();
    }
    void otherEncodingsAreDecoded()
    {
        QFETCH(QByteArray, xml);
        QCOMPARE(tokens(xml), QStringLiteral("S{}a[{}t=Лот] C\"Пшеница\" E{}a END"));
    }

    void malformedDocumentsStopWhereTheyFail_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error");

        // Line and column count from 1. For a document cut short they give the place after its
        // last character: the seven characters of the second line in "cut in a tag" lead to column
        // 8.
        QTest::newRow("empty") << QByteArray() << "ERR Premature end of document. (1:1)";
        QTest::newRow("white space only") << QByteArray(" \n ") << "ERR Premature end of document. (2:2)";
        QTest::newRow("cut in a tag")
            << QByteArray("<a>\n<b x=\"1") << "ERR Premature end of document. (2:8)";
        QTest::newRow("cut in a comment")
            << QByteArray("<a><!-- x") << "ERR Premature end of document. (1:10)";
        QTest::newRow("element left open")
            << QByteArray("<a><b></b>") << "ERR Premature end of document. (1:11)";
        // The position is the start of the closing tag that fails: two spaces and the three
        // characters of <b> put it at column 6.
        QTest::newRow("tags that do not match")
            << QByteArray("<a>\n  <b></c></a>") << "ERR Opening and ending tag mismatch. (2:6)";
        QTest::newRow("text before the root") << QByteArray("x<a/>") << "ERR Start tag expected. (1:1)";
        QTest::newRow("text after the root")
            << QByteArray("<a/> y") << "ERR Extra content at end of document. (1:6)";
        QTest::newRow("a second root")
            << QByteArray("<a/><b/>") << "ERR Extra content at end of document. (1:5)";
        QTest::newRow("declaration not first") << QByteArray(" <?xml version=\"1.0\"?><a/>")
                                               << "ERR XML declaration not at start of document. (1:2)";
        // Errors that concern a tag's attributes or prefixes as a whole are placed at the tag's
        // opening bracket, here 1:1, while a syntax error inside a tag is placed at the offending
        // character, as in the rows on quotes and spacing below.
        QTest::newRow("attribute given twice")
            << QByteArray("<a x=\"1\" x=\"2\"/>") << "ERR Attribute redefined. (1:1)";
        QTest::newRow("attribute given twice through two prefixes")
            << QByteArray("<a xmlns:p=\"urn:1\" xmlns:q=\"urn:1\" p:x=\"1\" q:x=\"2\"/>")
            << "ERR Attribute redefined. (1:1)";
        QTest::newRow("attribute without quotes") << QByteArray("<a x=1/>") << "ERR Malformed tag. (1:6)";
        QTest::newRow("attributes without space")
            << QByteArray("<a x=\"1\"y=\"2\"/>") << "ERR Malformed tag. (1:9)";
        QTest::newRow("'<' in an attribute")
            << QByteArray("<a x=\"<\"/>") << "ERR '<' is not allowed in an attribute value. (1:7)";
        QTest::newRow("prefix not declared")
            << QByteArray("<a>\n<p:b/></a>") << "ERR Namespace prefix 'p' not declared (2:1)";
        QTest::newRow("attribute prefix not declared")
            << QByteArray("<a p:x=\"1\"/>") << "ERR Namespace prefix 'p' not declared (1:1)";
        QTest::newRow("prefix bound to nothing")
            << QByteArray("<a xmlns:p=\"\"/>") << "ERR Illegal namespace declaration. (1:1)";
        // Errors in a reference point at its ampersand, not at the character where the fault
        // shows.
        QTest::newRow("entity not declared")
            << QByteArray("<a>x&nbsp;</a>") << "ERR Entity 'nbsp' not declared. (1:5)";
        QTest::newRow("reference not ended")
            << QByteArray("<a>&amp x</a>") << "ERR Unterminated entity reference. (1:4)";
        QTest::newRow("reference to a character XML does not allow")
            << QByteArray("<a>&#0;</a>") << "ERR Invalid character reference. (1:4)";
        // The last code point is 10FFFF, so this is the first value past the range.
        QTest::newRow("reference beyond Unicode")
            << QByteArray("<a>&#x110000;</a>") << "ERR Invalid character reference. (1:4)";
        QTest::newRow("control character")
            << QByteArray("<a>x\x01</a>") << "ERR Invalid XML character. (1:5)";
        QTest::newRow("not a character")
            << QByteArray("<a>\xEF\xBF\xBF</a>") << "ERR Invalid XML character. (1:4)";
        // Columns count characters, not bytes: three Cyrillic letters take six bytes but three
        // columns, and with the space the bad byte is at column 5. C3 opens a two-byte sequence
        // that the bracket cannot continue.
        QTest::newRow("bad UTF-8 on the second line")
            << QByteArray("<a>\nЛот \xC3(</a>") << "ERR Encountered incorrectly encoded content. (2:5)";
        // Column 31 is the first letter of the encoding's name, just after the quote.
        QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"x-none\"?><a/>")
                                          << "ERR Encoding x-none is unsupported (1:31)";
        // 1024 open elements are accepted. The 1025th tag is refused at its start, 1024 * 3 + 1 =
        // 3073.
        QTest::newRow("nesting beyond the bound")
            << QByteArray("<a>").repeated(1025) << "ERR elements nest too deeply (1:3073)";
    }
    void malformedDocumentsStopWhereTheyFail()
    {
        QFETCH(QByteArray, xml);
        QTEST(ending(xml), "error");
    }

    // What was read before an error is handed out; after it, nothing more.
    void tokensBeforeAnErrorAreRead()
    {
        QCOMPARE(tokens("<a><b>t</b></c>"),
            QStringLiteral("S{}a S{}b C\"t\" E{}b ERR Opening and ending tag mismatch. (1:12)"));
        // The error is permanent: atEnd() turns true with it, and another readNext() gives Invalid
        // again instead of going on behind the bad tag.
        XmlPullReader reader(QByteArrayView("<a></b>"));
        QCOMPARE(reader.readNext(), Token::StartElement);
        QVERIFY(!reader.atEnd());
        QCOMPARE(reader.readNext(), Token::Invalid);
        QVERIFY(reader.atEnd() && reader.hasError());
        QCOMPARE(reader.readNext(), Token::Invalid);
    }
};

// No test here needs a GUI, so a core application is enough. The moc output is included below
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestXmlPullReader)
#include "tst_xmlpullreader.moc"

/*
 * Takes data packets through writeDataPacket and readDataPacket, pins the XML text that is
 * written, and checks that either side throws DataSetError for input it refuses. Two builders
 * supply the input: everyKindOfValue fills a DataPacket in memory for the writer, while packetWith
 * wraps hand-written fragments in the fixed envelope, so the reader also meets packets the writer
 * would not make. A slot with a _data companion runs once for every row of that table. The tests
 * share no mutable state, so their order does not matter.
 */
#include "dataset/DataPacket.h"
#include "dataset/DataSetError.h"

#include "support/TestMain.h"

#include <limits>

using namespace dataset;

namespace {

// Holds what XML handling tends to change: quotes, the ampersand and angle brackets need escaping,
// and a parser turns a raw line break or tab in an attribute value into a blank unless it was
// written as a character reference. The two blanks at the end would reveal trimming.
const QString awkwardText = QStringLiteral("ООО \"Колос\" & 'Нива' <юг>\r\nвторая строка\n\tтабуляция  ");

// Each row lists its values in the order of the fields. Cursor occurs as a parameter type but not
// as a field type, because the reader refuses it for fields.
DataPacket everyKindOfValue()
{
    DataPacket packet;
    packet.fields = {
        { QStringLiteral("id"), DataType::Integer, 0 },
        { QStringLiteral("name"), DataType::String, 400 },
        { QStringLiteral("price"), DataType::Float, 0 },
        { QStringLiteral("is_ok"), DataType::Boolean, 0 },
        { QStringLiteral("date_reg"), DataType::Date, 0 },
        { QStringLiteral("time_begin"), DataType::DateTime, 0 },
    };
    // Covers both directions, an empty string that must not turn into Null, a date before 1970 and
    // a cursor without a value.
    packet.params = {
        { QStringLiteral("vsFromOff"), DataType::String, ParamDirection::Input, QStringLiteral("") },
        { QStringLiteral("p_DATE_SESSION"), DataType::Date, ParamDirection::Input, QDate(1899, 12, 30) },
        { QStringLiteral("vpCursor"), DataType::Cursor, ParamDirection::Output, {} },
        { QStringLiteral("VsRetStr"), DataType::String, ParamDirection::Output, awkwardText },
    };
    // The first two rows go to the limits: the largest and smallest int, the years 1 and 9999, a
    // leap day, and 0.1, which has no exact binary form and so needs enough digits to read back as
    // the same double. The third row is Null in every field.
    packet.rows = {
        { std::numeric_limits<int>::max(), awkwardText, 0.1, true, QDate(2024, 2, 29),
            QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 999)) },
        { std::numeric_limits<int>::min(), QStringLiteral(""), -1.5e300, false, QDate(1, 1, 1),
            QDateTime(QDate(9999, 12, 31), QTime(0, 0)) },
        { QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant() },
    };
    return packet;
}

// The fragments go in as they are, without escaping, so a caller can pass broken XML. Parameters
// left out still give an empty PARAMS element, which the reader insists on.
QByteArray packetWith(const QByteArray& fields, const QByteArray& rows, const QByteArray& params = {})
{
    return "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields + "</FIELDS><PARAMS>" + params
        + "</PARAMS></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

} // namespace

class TestDataPacket : public QObject {
    Q_OBJECT

private slots:
    void everyValueSurvivesTheTrip()
    {
        const DataPacket sent = everyKindOfValue();
        const DataPacket read = readDataPacket(writeDataPacket(sent));
        QCOMPARE(read.fields, sent.fields);
        QCOMPARE(read.rows, sent.rows);
        // A failed QCOMPARE leaves the function, so the loop below cannot index past the end of
        // read.params.
        QCOMPARE(read.params.size(), sent.params.size());
        for (qsizetype i = 0; i < sent.params.size(); ++i) {
            QCOMPARE(read.params[i].name, sent.params[i].name);
            QCOMPARE(read.params[i].type, sent.params[i].type);
            QCOMPARE(read.params[i].direction, sent.params[i].direction);
            QCOMPARE(read.params[i].value, sent.params[i].value);
        }
        // Null and the empty string stay apart.
        QVERIFY(read.params[0].value.isValid());
        // Null is an invalid QVariant; row 1 sent an empty string in this same field and must get
        // a valid value back.
        QVERIFY(!read.rows[2][1].isValid());
        QVERIFY(read.rows[1][1].isValid());
    }

    // A round trip would still pass if writer and reader changed their format together, so the
    // text itself is fixed here. Parts are padded to full width: 10 milliseconds become 010.
    void wireForms()
    {
        DataPacket packet;
        packet.fields = { { QStringLiteral("d"), DataType::Date, 0 },
            { QStringLiteral("t"), DataType::DateTime, 0 }, { QStringLiteral("f"), DataType::Float, 0 },
            { QStringLiteral("b"), DataType::Boolean, 0 } };
        packet.rows = { { QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 10)), 2.5, true } };
        const QByteArray xml = writeDataPacket(packet);
        QVERIFY2(xml.contains(R"(<ROW d="20240305" t="20240305T07:08:09010" f="2.5" b="TRUE"/>)"), xml);
        // A field of size 0 is written without a WIDTH attribute.
        QVERIFY(xml.startsWith(
            "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"d\" fieldtype=\"date\"/>"));
    }

    void rowsMayNameFieldsInAnyOrderAndCase()
    {
        const DataPacket packet = readDataPacket(packetWith(
            R"(<FIELD attrname="ID_GOOD" fieldtype="i4"/><FIELD attrname="Name" fieldtype="string" WIDTH="20"/>)",
            R"(<ROW name="б" id_good="2"/><ROW ID_GOOD="3"/>)"));
        QCOMPARE(packet.rows.size(), 2);
        // The row gave name before id_good, yet the values stand in the order of the field
        // declarations.
        QCOMPARE(packet.rows[0], Record({ 2, QStringLiteral("б") }));
        // An attribute left out of a row reads as Null.
        QCOMPARE(packet.rows[1], Record({ 3, QVariant() }));
        QCOMPARE(packet.fields[1].size, 20);
    }

    void acceptsDeclarationCommentsAndWhiteSpace()
    {
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- ответ -->\n"
            + packetWith("\n <FIELD attrname=\"a\" fieldtype=\"string\"/>\n", "\n <ROW a=\"x\"/>\n");
        QCOMPARE(readDataPacket(xml).rows.size(), 1);
    }

    // The reason is only a part of the expected message, so it must be specific enough to tell one
    // refusal from another.
    void malformedPacketsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason");

        const QByteArray i4 = R"(<FIELD attrname="n" fieldtype="i4"/>)";
        QTest::newRow("empty") << QByteArray() << "Premature end of document";
        QTest::newRow("not xml") << QByteArray("\x78\x9c\x01\x02") << "line 1";
        // The closing tag has 13 characters, so chopping 12 leaves a lone opening bracket at the
        // end.
        QTest::newRow("cut short") << packetWith(i4, "<ROW n=\"1\"/>").chopped(12) << "line 1";
        QTest::newRow("other root") << QByteArray("<PACKET/>") << "expected the element DATAPACKET";
        QTest::newRow("other version")
            << QByteArray(R"(<DATAPACKET Version="3.0"/>)") << "unsupported version";
        QTest::newRow("no metadata") << QByteArray(R"(<DATAPACKET Version="2.0"><ROWDATA/></DATAPACKET>)")
                                     << "expected the element METADATA";
        QTest::newRow("no params element") << QByteArray(
            R"(<DATAPACKET Version="2.0"><METADATA><FIELDS/></METADATA><ROWDATA/></DATAPACKET>)")
                                           << "expected the element PARAMS";
        QTest::newRow("unknown attribute")
            << packetWith(R"(<FIELD attrname="n" fieldtype="i4" required="true"/>)", "")
            << "unknown attribute required of FIELD";
        QTest::newRow("unknown type")
            << packetWith(R"(<FIELD attrname="n" fieldtype="i8"/>)", "") << "unknown field type \"i8\"";
        QTest::newRow("cursor field") << packetWith(R"(<FIELD attrname="n" fieldtype="cursor"/>)", "")
                                      << "unknown field type \"cursor\"";
        // Field names are compared without regard to case, and the message quotes the second
        // spelling.
        QTest::newRow("field twice") << packetWith(i4 + R"(<FIELD attrname="N" fieldtype="string"/>)", "")
                                     << "field \"N\" is declared twice";
        QTest::newRow("invalid name") << packetWith(R"(<FIELD attrname="1n" fieldtype="i4"/>)", "")
                                      << "\"1n\" is not a valid field name";
        QTest::newRow("bad width") << packetWith(R"(<FIELD attrname="s" fieldtype="string" WIDTH="-1"/>)", "")
                                   << "invalid width \"-1\"";
        QTest::newRow("undeclared field") << packetWith(i4, R"(<ROW m="1"/>)") << "undeclared field \"m\"";
        // To XML, n and N are two different attributes, so the duplicate has to be found by the
        // packet reader.
        QTest::newRow("field twice in a row")
            << packetWith(i4, R"(<ROW n="1" N="2"/>)") << "field \"n\" given twice in a row";
        QTest::newRow("fraction in i4")
            << packetWith(i4, R"(<ROW n="1.5"/>)") << "\"1.5\" is not a i4 value for \"n\"";
        // One more than the largest 32-bit integer, 2147483647; the row for the minimum goes one
        // below -2147483648.
        QTest::newRow("i4 overflow") << packetWith(i4, R"(<ROW n="2147483648"/>)")
                                     << "\"2147483648\" is not a i4";
        QTest::newRow("blank around i4") << packetWith(i4, R"(<ROW n=" 1"/>)") << "is not a i4";
        QTest::newRow("plus sign in i4") << packetWith(i4, R"(<ROW n="+1"/>)") << "\"+1\" is not a i4";
        QTest::newRow("minus alone in i4") << packetWith(i4, R"(<ROW n="-"/>)") << "\"-\" is not a i4";
        QTest::newRow("i4 below the minimum")
            << packetWith(i4, R"(<ROW n="-2147483649"/>)") << "\"-2147483649\" is not a i4";
        // Null is expressed by leaving the attribute out, so an empty value is an error and not a
        // Null.
        QTest::newRow("empty i4") << packetWith(i4, R"(<ROW n=""/>)") << "\"\" is not a i4";
        QTest::newRow("comma in r8") << packetWith(R"(<FIELD attrname="f" fieldtype="r8"/>)",
            R"(<ROW f="1,5"/>)") << "is not a r8";
        QTest::newRow("lower-case boolean") << packetWith(R"(<FIELD attrname="b" fieldtype="boolean"/>)",
            R"(<ROW b="true"/>)") << "is not a boolean";
        // 2023 is not a leap year, so the digits have the right form but name no day.
        QTest::newRow("impossible date") << packetWith(R"(<FIELD attrname="d" fieldtype="date"/>)",
            R"(<ROW d="20230229"/>)") << "is not a date";
        QTest::newRow("date in user form") << packetWith(R"(<FIELD attrname="d" fieldtype="date"/>)",
            R"(<ROW d="29.02.2024"/>)") << "is not a date";
        QTest::newRow("date and time without milliseconds")
            << packetWith(R"(<FIELD attrname="t" fieldtype="dateTime"/>)", R"(<ROW t="20240229T10:00:00"/>)")
            << "is not a dateTime";
        QTest::newRow("param without direction")
            << packetWith({}, {}, R"(<PARAM name="p" fieldtype="string"/>)") << "missing attribute direction";
        QTest::newRow("param of unknown direction")
            << packetWith({}, {}, R"(<PARAM name="p" fieldtype="string" direction="inout"/>)")
            << "unknown direction";
        QTest::newRow("param twice") << packetWith({}, {},
            R"(<PARAM name="p" fieldtype="string" direction="in"/><PARAM name="P" fieldtype="i4" direction="out"/>)")
                                     << "parameter \"P\" is declared twice";
        QTest::newRow("text in rows")
            << packetWith(i4, "<ROW n=\"1\"/>строка") << "text where an element was expected";
        QTest::newRow("child of a row")
            << packetWith(i4, "<ROW n=\"1\"><X/></ROW>") << "expected the end of ROW";
        QTest::newRow("content after the packet") << packetWith(i4, "") + "<DATAPACKET/>"
                                                  << "Extra content";
        // The declaration alone is enough for a refusal: the packet after it never uses the
        // entity.
        QTest::newRow("entity declaration") << "<!DOCTYPE DATAPACKET [<!ENTITY big \"xxxxxxxx\">]>"
                + packetWith(i4, "") << "document type declaration";
        QTest::newRow("undeclared entity")
            << packetWith(R"(<FIELD attrname="s" fieldtype="string"/>)", R"(<ROW s="&big;"/>)") << "line 1";
    }

    void malformedPacketsAreRefused()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        try {
            // QFAIL leaves the function without throwing a DataSetError, so an accepted packet
            // cannot end up in the handler below.
            readDataPacket(xml);
            QFAIL("the packet was accepted");
        } catch (const DataSetError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Malformed data packet at line ")),
                qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
    }

    void fieldCountIsBounded()
    {
        QByteArray fields;
        // The bound is inclusive, which gives one field more than maxPacketFields. The numbered
        // names keep the fields from being duplicates.
        for (int i = 0; i <= maxPacketFields; ++i)
            fields += "<FIELD attrname=\"f" + QByteArray::number(i) + "\" fieldtype=\"i4\"/>";
        QVERIFY_THROWS_EXCEPTION(DataSetError, readDataPacket(packetWith(fields, "")));
    }

    void writerRefusesWhatCannotTravel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("name with a blank") << "id good" << int(DataType::Integer) << QVariant(1);
        QTest::newRow("name with a digit first") << "1st" << int(DataType::Integer) << QVariant(1);
        // XML 1.0 cannot carry U+0001, not even as a character reference.
        QTest::newRow("control character")
            << "s" << int(DataType::String) << QVariant(QStringLiteral("a\x01"));
        // The writer does not convert: a string of digits is still no integer.
        QTest::newRow("text in an integer field")
            << "n" << int(DataType::Integer) << QVariant(QStringLiteral("1"));
        // 1 shifted by 33 is 8589934592, which an i4 field cannot hold.
        QTest::newRow("integer beyond 32 bits") << "n" << int(DataType::Integer) << QVariant(qint64(1) << 33);
        // The wire form of a date has four digits for the year.
        QTest::newRow("date out of range") << "d" << int(DataType::Date) << QVariant(QDate(10000, 1, 1));
    }

    void writerRefusesWhatCannotTravel()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        DataPacket packet;
        packet.fields = { { name, DataType(type), 0 } };
        packet.rows = { { value } };
        QVERIFY_THROWS_EXCEPTION(DataSetError, writeDataPacket(packet));
    }

    void writerRefusesRecordsOfTheWrongLength()
    {
        DataPacket packet;
        packet.fields = { { QStringLiteral("a"), DataType::Integer, 0 } };
        // Two values for a single field.
        packet.rows = { { 1, 2 } };
        QVERIFY_THROWS_EXCEPTION(DataSetError, writeDataPacket(packet));
    }
};

HV_TEST_MAIN(TestDataPacket)
#include "tst_datapacket.moc"

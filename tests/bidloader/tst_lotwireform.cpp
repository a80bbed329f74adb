/*
 * Checks how the cells of a lot turn into a flat list of strings and how the numbered fields of a
 * stored lot turn back into rows. The outgoing tests build their columns with columnsOf and expect
 * pairs, a field id followed by the text of its cell, row after row. The incoming tests pass
 * field() values to rowsOf over the ten columns of storedColumns and compare both sides through
 * describe. Where a test has a _data slot, that slot fills the table which the test reads with
 * QFETCH. The last test joins both directions: it loads fields and flattens the resulting rows
 * again.
 */
#include "bidloader/entryform/LotWireForm.h"
#include "platform/Error.h"
#include "support/TestMain.h"

#include <QDate>
#include <QTest>

#include <limits>

using Row = LotWireForm::Row;

// The test tables hold cells and editor kinds as columns of their own, and QTest::addColumn takes
// only types known to the meta-type system.
Q_DECLARE_METATYPE(UniCell)
Q_DECLARE_METATYPE(EditorKind)

namespace {

// Columns of the given kinds; column i has the field id 100 + i.
QList<UniColumnSpec> columnsOf(const QList<EditorKind>& kinds)
{
    // An id of 100 + i differs from the index i, so a list that carried column indexes in place of
    // field ids would fail the comparison.
    QList<UniColumnSpec> columns;
    for (int i = 0; i < kinds.size(); ++i) {
        UniColumnSpec column;
        column.index = i;
        column.name = QStringLiteral("c%1").arg(i);
        column.kind = kinds.at(i);
        column.record.ColumnIndx = 100 + i;
        columns.append(column);
    }
    return columns;
}

// Ten columns: two answer rows per row of a stored lot. Column 1 is a volume (kind 13), column 3 a
// price with four decimals (kind 8), column 5 a price with two (kind 7); the rest are text.
QList<UniColumnSpec> storedColumns()
{
    // Indexes here count from 0 while stored field numbers count from 1: the price in column 3 is
    // filled by field number 4.
    QList<EditorKind> kinds(10, EditorKind::Text);
    kinds[1] = EditorKind::Volume;
    kinds[3] = EditorKind::Currency4;
    kinds[5] = EditorKind::Currency2;
    return columnsOf(kinds);
}

// Rows as readable text, so a failing comparison shows the cells.
QStringList describe(const QList<Row>& rows)
{
    // An unset cell gives "-", a Null cell "Null" and any other its type name and text. The type
    // keeps a number apart from the same digits held as text, as with int:5 and QString:5.
    QStringList lines;
    for (const Row& row : rows) {
        QStringList cells;
        for (const UniCell& cell : row) {
            if (cell.isUnset())
                cells.append(QStringLiteral("-"));
            else if (cell.isNull())
                cells.append(QStringLiteral("Null"));
            else
                cells.append(QStringLiteral("%1:%2").arg(cell.value().typeName(), cell.value().toString()));
        }
        lines.append(cells.join(QLatin1Char('|')));
    }
    return lines;
}

StoredLotField field(int number, const QVariant& data, const QVariant& code = {})
{
    // Without a code the QVariant is invalid, and rowsOf makes a Null cell of it, not an unset
    // one. That is why the expected rows name a Null next to a value whose field has no code.
    return StoredLotField { number, data, code };
}

} // namespace

class TestLotWireForm : public QObject {
    Q_OBJECT

private slots:
    void cellTravelsAsText_data()
    {
        QTest::addColumn<EditorKind>("kind");
        QTest::addColumn<UniCell>("cell");
        QTest::addColumn<QString>("wire");
        // Unset and Null cells both travel as empty text. The comparison does not depend on a null
        // QString, since QString() equals any empty string.
        QTest::newRow("never set") << EditorKind::Text << UniCell() << QString();
        QTest::newRow("Null") << EditorKind::Text << UniCell::null() << QString();
        QTest::newRow("Null date") << EditorKind::Date << UniCell::null() << QString();
        QTest::newRow("text") << EditorKind::Text << UniCell::of(QStringLiteral("Пшеница")) << "Пшеница";
        QTest::newRow("CR LF between words")
            << EditorKind::Memo << UniCell::of(QStringLiteral("один\r\nдва")) << "один два";
        // LF becomes a space and CR is dropped: "a\nb\rc\n" gives "a bc ", where the last LF
        // leaves the trailing space. By the same rule CR LF gives one space, not two.
        QTest::newRow("lone LF and CR")
            << EditorKind::Memo << UniCell::of(QStringLiteral("a\nb\rc\n")) << "a bc ";
        QTest::newRow("date") << EditorKind::Date << UniCell::of(QDate(2026, 3, 7)) << "07.03.2026";
        // Only the day travels from a date with a time; 15:30 is lost.
        QTest::newRow("date and time")
            << EditorKind::Date << UniCell::of(QDateTime(QDate(2026, 12, 31), QTime(15, 30))) << "31.12.2026";
        // Text in a date cell passes through unparsed.
        QTest::newRow("date typed as text")
            << EditorKind::Date << UniCell::of(QStringLiteral("01.02.2026")) << "01.02.2026";
        QTest::newRow("true") << EditorKind::Check << UniCell::of(true) << "True";
        QTest::newRow("false") << EditorKind::Check << UniCell::of(false) << "False";
        // The decimal separator is a comma, and the number is not padded to the four decimals of
        // its kind.
        QTest::newRow("number") << EditorKind::Currency4 << UniCell::of(1234.5) << "1234,5";
        QTest::newRow("integer") << EditorKind::Text << UniCell::of(42) << "42";
    }

    void cellTravelsAsText()
    {
        QFETCH(EditorKind, kind);
        QFETCH(UniCell, cell);
        QFETCH(QString, wire);
        QCOMPARE(LotWireForm::wireText(kind, cell), wire);
    }

    void lotFlattensRowByRowInColumnOrder_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QStringList>("pairs");
        const Row lot { UniCell::of(QStringLiteral("лот")), UniCell::of(QDate(2026, 1, 2)),
            UniCell::of(true) };
        // Null and unset cells still take up their pairs, each with an empty text. Two rows of
        // three columns therefore give 2 x 2 x 3 = 12 strings.
        const Row position { UniCell::null(), UniCell(), UniCell::of(false) };
        QTest::newRow("lot without positions: 2 x C strings")
            << QList<Row> { lot } << QStringList { "100", "лот", "101", "02.01.2026", "102", "True" };
        QTest::newRow("lot and one position: 2 x 2 x C strings")
            << QList<Row> { lot, position }
            << QStringList { "100", "лот", "101", "02.01.2026", "102", "True", "100", "", "101", "", "102",
                   "False" };
        QTest::newRow("a short row gives its missing cells empty")
            << QList<Row> { Row { UniCell::of(QStringLiteral("x")) } }
            << QStringList { "100", "x", "101", "", "102", "" };
        QTest::newRow("no rows") << QList<Row>() << QStringList();
    }

    void lotFlattensRowByRowInColumnOrder()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QStringList, pairs);
        const LotWireForm wire(columnsOf({ EditorKind::Text, EditorKind::Date, EditorKind::Check }));
        QCOMPARE(wire.lotPairs(rows), pairs);
    }

    void everyColumnTravelsVisibleOrNot()
    {
        QList<UniColumnSpec> columns = columnsOf({ EditorKind::Text, EditorKind::Text });
        columns[0].visible = false;
        const LotWireForm wire(columns);
        // The callback is asked by column index, not by field id: column 1 yields 10 and travels
        // after its id "101". The hidden column 0 travels as well.
        QCOMPARE(wire.rowPairs([](int column) { return UniCell::of(column * 10); }),
            (QStringList { "100", "0", "101", "10" }));
    }

    void fieldIdTravelsAsDecimalText_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << QStringLiteral("0");
        QTest::newRow("one digit") << 7 << QStringLiteral("7");
        QTest::newRow("ten") << 10 << QStringLiteral("10");
        QTest::newRow("negative") << -42 << QStringLiteral("-42");
        QTest::newRow("largest") << std::numeric_limits<int>::max() << QStringLiteral("2147483647");
        // The smallest int has no positive counterpart, so a conversion that negates first and
        // then writes the digits would overflow here.
        QTest::newRow("smallest") << std::numeric_limits<int>::min() << QStringLiteral("-2147483648");
    }

    void fieldIdTravelsAsDecimalText()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QList<UniColumnSpec> columns = columnsOf({ EditorKind::Text });
        columns[0].record.ColumnIndx = id;
        const LotWireForm wire(columns);
        QCOMPARE(wire.rowPairs([](int) { return UniCell::of(QStringLiteral("x")); }),
            (QStringList { text, QStringLiteral("x") }));
    }

    void storedLotComesBackAsRows_data()
    {
        QTest::addColumn<QList<StoredLotField>>("fields");
        QTest::addColumn<QList<Row>>("rows");
        const auto row = [](QList<std::pair<int, UniCell>> cells) {
            // Cells not named in the list stay unset and print as "-", so each expected row also
            // states which columns the answer must leave alone.
            Row filled(10);
            for (const auto& [column, cell] : cells)
                filled[column] = cell;
            return filled;
        };
        // Field 1 fills columns 0 and 1, field 7 fills columns 6 and 7.
        QTest::newRow("value into n-1, code into n")
            << QList<StoredLotField> { field(1, QStringLiteral("Пшеница"), QStringLiteral("71")),
                   field(7, QStringLiteral("тонна"), QVariant()) }
            << QList<Row> { row(
                   { { 0, UniCell::of(QStringLiteral("Пшеница")) }, { 1, UniCell::of(QStringLiteral("71")) },
                       { 6, UniCell::of(QStringLiteral("тонна")) }, { 7, UniCell::null() } }) };
        QTest::newRow("currency read with a point")
            << QList<StoredLotField> { field(4, QStringLiteral("1234.5")), field(6, QStringLiteral("7")) }
            << QList<Row> { row({ { 3, UniCell::of(1234.5) }, { 4, UniCell::null() }, { 5, UniCell::of(7.0) },
                   { 6, UniCell::null() } }) };
        // An empty price must not become 0: Null says that there is no price.
        QTest::newRow("empty and Null currency are Null")
            << QList<StoredLotField> { field(4, QString()), field(6, QVariant()) }
            << QList<Row> { row({ { 3, UniCell::null() }, { 4, UniCell::null() }, { 5, UniCell::null() },
                   { 6, UniCell::null() } }) };
        QTest::newRow("text keeps a point")
            << QList<StoredLotField> { field(3, QStringLiteral("1.5")), field(9, QStringLiteral("x"), 5) }
            << QList<Row> { row({ { 2, UniCell::of(QStringLiteral("1.5")) }, { 3, UniCell::null() },
                   { 8, UniCell::of(QStringLiteral("x")) }, { 9, UniCell::of(5) } }) };
        QTest::newRow("two rows: the lot and a position")
            << QList<StoredLotField> { field(1, QStringLiteral("лот")), field(3, QStringLiteral("a")),
                   field(1, QStringLiteral("позиция")), field(3, QStringLiteral("b")) }
            << QList<Row> { row({ { 0, UniCell::of(QStringLiteral("лот")) }, { 1, UniCell::null() },
                                { 2, UniCell::of(QStringLiteral("a")) }, { 3, UniCell::null() } }),
                   row({ { 0, UniCell::of(QStringLiteral("позиция")) }, { 1, UniCell::null() },
                       { 2, UniCell::of(QStringLiteral("b")) }, { 3, UniCell::null() } }) };
        // Ten columns take two fields per row, so three fields hold one whole row; the third field
        // is dropped rather than starting a half-filled row.
        QTest::newRow("a ragged answer keeps its whole rows")
            << QList<StoredLotField> { field(1, QStringLiteral("лот")), field(3, QStringLiteral("a")),
                   field(1, QStringLiteral("лишнее")) }
            << QList<Row> { row({ { 0, UniCell::of(QStringLiteral("лот")) }, { 1, UniCell::null() },
                   { 2, UniCell::of(QStringLiteral("a")) }, { 3, UniCell::null() } }) };
        // For field 0 the value would go to column -1 and is left out, while its code lands in
        // column 0. For field 10 the value lands in column 9 and the code, meant for column 10, is
        // left out.
        QTest::newRow("field numbers outside the columns are left out") << QList<StoredLotField> {
            field(0, QStringLiteral("z"), 1), field(10, QStringLiteral("last"), 2)
        } << QList<Row> { row({ { 0, UniCell::of(1) }, { 9, UniCell::of(QStringLiteral("last")) } }) };
        QTest::newRow("answer without rows") << QList<StoredLotField>() << QList<Row>();
    }

    void storedLotComesBackAsRows()
    {
        QFETCH(QList<StoredLotField>, fields);
        QFETCH(QList<Row>, rows);
        const LotWireForm wire(storedColumns());
        QCOMPARE(wire.storedFieldsPerRow(), 2);
        QCOMPARE(describe(wire.rowsOf(fields)), describe(rows));
    }

    void fewColumnsGiveNoStoredRows()
    {
        // Seven columns are too few for even one field per row, and rowsOf must then return no
        // rows whatever it is given.
        const LotWireForm wire(columnsOf(QList<EditorKind>(7, EditorKind::Text)));
        QCOMPARE(wire.storedFieldsPerRow(), 0);
        QVERIFY(wire.rowsOf({ field(1, QStringLiteral("a")) }).isEmpty());
    }

    void currencyThatIsNoNumberIsAnError()
    {
        const LotWireForm wire(storedColumns());
        // Field 2 puts its value in column 1, so a volume has to be a number just as a price does.
        // The second field only completes the row, as a partial row would be left out.
        QVERIFY_THROWS_EXCEPTION(
            platform::Error, wire.rowsOf({ field(2, QStringLiteral("12,5.3")), field(3, QString()) }));
    }

    void loadedLotTravelsAsItCame()
    {
        const LotWireForm wire(storedColumns());
        const QList<Row> rows
            = wire.rowsOf({ field(2, QStringLiteral("1234.5")), field(5, QStringLiteral("a\r\nb")) });
        // Column c starts at index 2 * c of the flat list: column 1 at 2, column 4 at 8. The
        // volume is read with a point and sent with a comma, so the text changes on its way
        // through.
        QCOMPARE(wire.lotPairs(rows).mid(2, 2), (QStringList { "101", "1234,5" }));
        QCOMPARE(wire.lotPairs(rows).mid(8, 2), (QStringList { "104", "a b" }));
    }
};

HV_TEST_MAIN(TestLotWireForm)
#include "tst_lotwireform.moc"

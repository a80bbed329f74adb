#include "dataset/ClientDataSet.h"
#include "dataset/DataSetError.h"
#include "dataset/RemoteServer.h"
#include "platform/DelphiDateTime.h"
#include "platform/FormatSettings.h"

#include "support/TestMain.h"

#include <QSignalSpy>

using namespace dataset;

namespace {

// A provider answering from memory, recording what it was sent.
class MemoryServer : public RemoteServer {
public:
    ProviderRecords records;
    // Written into the output parameters of a call, except cursors, to play the part of a value
    // returned by the provider.
    QVariant outputValue;
    QString lastProvider;
    QList<Param> lastParams;

    // The answer does not depend on the provider name or parameters. A test changes the records
    // between two calls to get another result.
    ProviderRecords getRecords(const QString& providerName, Params& params) override
    {
        remember(providerName, params);
        return records;
    }
    void execute(const QString& providerName, Params& params) override { remember(providerName, params); }

private:
    void remember(const QString& providerName, Params& params)
    {
        lastProvider = providerName;
        // The copy is taken before the outputs are filled in, so lastParams shows what the caller
        // sent and not what it got back.
        lastParams = { params.begin(), params.end() };
        // Cursor parameters are passed over because their result is the record list itself, not a
        // value.
        for (qsizetype i = 0; i < params.count(); ++i) {
            if (params.at(i).direction == ParamDirection::Output && params.at(i).type != DataType::Cursor)
                params[i].value = outputValue;
        }
    }
};

// The consignee list of a run: one record per consignee, keyed by the lot.
void makeCargo(ClientDataSet& data)
{
    // CARGO_VALUE is never assigned and stays null, which the search tests use. Lot 1 occurs
    // twice, so a filter on it shows two rows. The last post leaves the set on row 3, not on the
    // first row.
    data.addFieldDef(QStringLiteral("ID_GOOD"), DataType::Integer);
    data.addFieldDef(QStringLiteral("NAME_FIRM"), DataType::String, 400);
    data.addFieldDef(QStringLiteral("CARGO_VALUE"), DataType::Float);
    data.createDataSet();
    const QList<QPair<int, QString>> rows { { 1, "Альфа" }, { 2, "Бета" }, { 1, "Гамма" }, { 3, "Дельта" } };
    for (const auto& [good, name] : rows) {
        data.append();
        data.setValue(u"id_good", good);
        data.setValue(u"name_firm", name);
        data.post();
    }
}

QStringList names(ClientDataSet& data)
{
    // Lists only the rows the filter shows and leaves the set at its end, so a test must move
    // again before it edits or deletes. A null name comes out as empty text.
    QStringList out;
    for (data.first(); !data.eof(); data.next())
        out << data.value(u"NAME_FIRM").toString();
    return out;
}

} // namespace

class TestClientDataSet : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. The texts used below rely on
    // these formats, with a comma in fractions and dates written as day.month.year.
    void init() { platform::FormatSettings::installDefaults(); }

    void convertsAssignedValues_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected"); // invalid: the assignment is refused

        const auto t = [](DataType type) { return int(type); };
        QTest::newRow("integer from text") << t(DataType::Integer) << QVariant("  -12 ") << QVariant(-12);
        QTest::newRow("integer from whole float") << t(DataType::Integer) << QVariant(3.0) << QVariant(3);
        // A float is taken for an integer only if nothing is lost: 3.0 gives 3, but 3.5 is refused
        // and not rounded.
        QTest::newRow("integer from fraction") << t(DataType::Integer) << QVariant(3.5) << QVariant();
        // The value 2 to the power of 40 does not fit a 32-bit integer and must be refused, not
        // cut down.
        QTest::newRow("integer beyond 32 bits")
            << t(DataType::Integer) << QVariant(qint64(1) << 40) << QVariant();
        QTest::newRow("integer from words") << t(DataType::Integer) << QVariant("двенадцать") << QVariant();
        QTest::newRow("float with comma") << t(DataType::Float) << QVariant("1,5") << QVariant(1.5);
        // Only the decimal separator of the installed formats is accepted, so a point is an error
        // while the comma one row above gives 1.5.
        QTest::newRow("float with point") << t(DataType::Float) << QVariant("1.5") << QVariant();
        QTest::newRow("boolean from text") << t(DataType::Boolean) << QVariant("true") << QVariant(true);
        QTest::newRow("boolean from number") << t(DataType::Boolean) << QVariant(0) << QVariant(false);
        QTest::newRow("date from text")
            << t(DataType::Date) << QVariant("31.01.2024") << QVariant(QDate(2024, 1, 31));
        // Delphi counts days from 30.12.1899, so 45322 is 31.01.2024. The fraction .75 means
        // 18:00, which a date field drops.
        QTest::newRow("date from day number")
            << t(DataType::Date) << QVariant(45322.75) << QVariant(QDate(2024, 1, 31));
        QTest::newRow("date keeps the whole day")
            << t(DataType::Date) << QVariant(QDateTime(QDate(2024, 1, 31), QTime(23, 59)))
            << QVariant(QDate(2024, 1, 31));
        QTest::newRow("date and time from text") << t(DataType::DateTime) << QVariant("31.01.2024 10:30")
                                                 << QVariant(QDateTime(QDate(2024, 1, 31), QTime(10, 30)));
        QTest::newRow("impossible date") << t(DataType::Date) << QVariant("30.02.2024") << QVariant();
        QTest::newRow("string from float") << t(DataType::String) << QVariant(1.5) << QVariant("1,5");
        QTest::newRow("string from date")
            << t(DataType::String) << QVariant(QDate(2024, 1, 31)) << QVariant("31.01.2024");
    }

    void convertsAssignedValues()
    {
        QFETCH(int, type);
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        ClientDataSet data;
        data.addFieldDef(QStringLiteral("f"), DataType(type));
        data.createDataSet();
        data.append();
        if (!expected.isValid()) {
            // The refusal comes from the assignment itself, before any post, so a bad value does
            // not reach the stored record.
            QVERIFY_THROWS_EXCEPTION(DataSetError, data.setValue(u"f", input));
            return;
        }
        // The field was defined in lower case and is addressed in upper case here, so each
        // accepted row also passes through the lookup that ignores case.
        data.setValue(u"F", input);
        data.post();
        QCOMPARE(data.value(u"f"), expected);
    }

    void emptyTextIsNullExceptForStrings()
    {
        ClientDataSet data;
        data.addFieldDef(QStringLiteral("n"), DataType::Integer);
        data.addFieldDef(QStringLiteral("s"), DataType::String);
        data.createDataSet();
        data.append();
        // For a number, empty text means no value and is not a conversion error. For a string
        // field it is a value of its own, distinct from null.
        data.setValue(u"n", QString());
        data.setValue(u"s", QStringLiteral(""));
        data.post();
        QVERIFY(data.isNull(u"n"));
        QVERIFY(!data.isNull(u"s"));
        QCOMPARE(data.value(u"s").toString(), QString());
    }

    void fieldsAreFoundWithoutRegardToCase()
    {
        ClientDataSet data;
        makeCargo(data);
        QCOMPARE(data.fieldIndex(u"Name_Firm"), 1);
        QCOMPARE(data.fieldIndex(u"nothing"), -1);
        QVERIFY_THROWS_EXCEPTION(DataSetError, data.value(u"nothing"));
        // Names that differ only in case count as the same field. The clash is reported when the
        // set is created, not when the second field is defined, and the set stays closed.
        ClientDataSet twice;
        twice.addFieldDef(QStringLiteral("ID"), DataType::Integer);
        twice.addFieldDef(QStringLiteral("id"), DataType::Integer);
        QVERIFY_THROWS_EXCEPTION(DataSetError, twice.createDataSet());
        QVERIFY(!twice.isActive());
    }

    void editingGoesThroughTheBuffer()
    {
        ClientDataSet data;
        makeCargo(data);
        QCOMPARE(data.recordCount(), 4);
        QCOMPARE(data.currentRow(), 3);
        // The set is only browsing after the last post, so a value cannot be assigned until edit
        // or append has opened the buffer.
        QVERIFY_THROWS_EXCEPTION(DataSetError, data.setValue(u"NAME_FIRM", "x"));

        data.setCurrentRow(1);
        data.edit();
        data.setValue(u"NAME_FIRM", QStringLiteral("Бета-2"));
        // During an edit, value reads the buffer, so the new name is visible before it is posted.
        // After cancel the stored name shows again.
        QCOMPARE(data.value(u"NAME_FIRM").toString(), QStringLiteral("Бета-2"));
        data.cancel();
        QCOMPARE(data.value(u"NAME_FIRM").toString(), QStringLiteral("Бета"));

        // Moving on posts a pending edit, as does starting an append.
        data.edit();
        data.setValue(u"NAME_FIRM", QStringLiteral("Бета-3"));
        data.next();
        // The move went from row 1 to row 2, so the posted name is read by row and column without
        // moving back.
        QCOMPARE(data.valueAt(1, 1).toString(), QStringLiteral("Бета-3"));
        data.edit();
        data.setValue(u"CARGO_VALUE", 2.5);
        data.append();
        // The append had to post the open edit of row 2 first, otherwise the value in column 2
        // would be lost with the buffer.
        QCOMPARE(data.valueAt(2, 2), QVariant(2.5));
        // Cancelling an append removes the unposted record, so the count is back at four and the
        // set is browsing again.
        data.cancel();
        QCOMPARE(data.recordCount(), 4);
        QCOMPARE(data.state(), ClientDataSet::State::Browse);
    }

    void navigationWalksEveryRowOnce()
    {
        ClientDataSet data;
        makeCargo(data);
        QCOMPARE(names(data), QStringList({ "Альфа", "Бета", "Гамма", "Дельта" }));
        QVERIFY(data.eof());
        data.last();
        // Going past the end leaves the set on its last row. In the same way, prior on the first
        // row stays at 0 and only reports the beginning.
        data.next();
        QCOMPARE(data.currentRow(), 3);
        data.first();
        data.prior();
        QVERIFY(data.bof());
        QCOMPARE(data.currentRow(), 0);

        ClientDataSet empty;
        empty.addFieldDef(QStringLiteral("a"), DataType::String);
        empty.createDataSet();
        empty.first();
        QVERIFY(empty.eof() && empty.bof());
        // With no rows there is no current row, and reading a known field gives an invalid value
        // instead of an error.
        QCOMPARE(empty.currentRow(), -1);
        QVERIFY(!empty.value(u"a").isValid());

        // Moving posts the pending record first, and lands on the rows as they are after it.
        empty.append();
        empty.setValue(u"a", QStringLiteral("первая"));
        empty.first();
        // The order matters here: had the move looked for rows before posting, it would have found
        // none and left the set at its end.
        QCOMPARE(empty.recordCount(), 1);
        QCOMPARE(empty.currentRow(), 0);
        QVERIFY(!empty.eof());
        QCOMPARE(empty.value(u"a").toString(), QStringLiteral("первая"));
    }

    void deletionKeepsThePosition()
    {
        ClientDataSet data;
        makeCargo(data);
        data.setCurrentRow(1);
        data.deleteRecord();
        // The row after the deleted one moves up into its place and becomes current, so row 1 now
        // holds the third name.
        QCOMPARE(data.value(u"NAME_FIRM").toString(), QStringLiteral("Гамма"));
        data.last();
        data.deleteRecord();
        // The deleted row was the last and had no follower, so the position steps back to the row
        // before it.
        QCOMPARE(data.value(u"NAME_FIRM").toString(), QStringLiteral("Гамма"));
        data.append();
        data.deleteRecord(); // drops the new record only
        QCOMPARE(data.recordCount(), 2);
        data.emptyDataSet();
        QVERIFY(data.isEmpty());
        QVERIFY_THROWS_EXCEPTION(DataSetError, data.deleteRecord());
    }

    void filterShowsOneLot()
    {
        ClientDataSet data;
        makeCargo(data);
        data.setFilter(QStringLiteral("ID_GOOD=1"));
        QCOMPARE(names(data), QStringList({ "Альфа", "Гамма" }));

        // A new record of another lot is kept but not shown; one of this lot is.
        data.append();
        // This record gets no name. It stays hidden under the filter and turns up later as the
        // empty entry in the unfiltered list.
        data.setValue(u"ID_GOOD", 2);
        data.post();
        data.append();
        data.setValue(u"ID_GOOD", 1);
        data.setValue(u"NAME_FIRM", QStringLiteral("Эпсилон"));
        data.post();
        QCOMPARE(names(data), QStringList({ "Альфа", "Гамма", "Эпсилон" }));

        // A record edited out of the lot leaves the filtered rows; deleting works on the right one.
        data.first();
        // The first shown row is Альфа. With its lot changed to 3 it no longer matches and must
        // leave the shown rows at once.
        data.edit();
        data.setValue(u"ID_GOOD", 3);
        data.post();
        QCOMPARE(names(data), QStringList({ "Гамма", "Эпсилон" }));
        data.first();
        // Shown row 0 is now Гамма, which is stored third. The row has to be translated to its
        // stored place, or the hidden Альфа would be deleted instead.
        data.deleteRecord();
        QCOMPARE(names(data), QStringList({ "Эпсилон" }));

        data.setFilter(QString());
        // The full list proves that translation: Альфа is still there and only Гамма is gone.
        QCOMPARE(names(data), QStringList({ "Альфа", "Бета", "Дельта", "", "Эпсилон" }));

        data.setFilter(QStringLiteral("NAME_FIRM = 'Бета'"));
        QCOMPARE(names(data), QStringList({ "Бета" }));
        data.setFilter(QStringLiteral("ID_GOOD=7"));
        QVERIFY(data.isEmpty());
        // No row is shown at this point, yet emptying has to remove the hidden ones too. Lifting
        // the filter afterwards shows that none survived.
        data.emptyDataSet();
        data.setFilter(QString());
        QVERIFY(data.isEmpty());
    }

    void filterExpressionErrors_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("no comparison") << "ID_GOOD";
        QTest::newRow("unknown field") << "NOTHING=1";
        QTest::newRow("value of the wrong type") << "ID_GOOD=abc";
        // A single quote within the value has to be doubled. Here it is not, so the value seems to
        // end after a and the rest cannot be read.
        QTest::newRow("unpaired quote") << "NAME_FIRM='a'b'";
    }

    void filterExpressionErrors()
    {
        QFETCH(QString, expression);
        ClientDataSet data;
        makeCargo(data);
        QVERIFY_THROWS_EXCEPTION(DataSetError, data.setFilter(expression));
        // The refused expression takes no effect, so all four rows are still shown.
        QCOMPARE(data.recordCount(), 4);
    }

    void filterQuotesAndNulls()
    {
        ClientDataSet data;
        makeCargo(data);
        data.append();
        data.setValue(u"NAME_FIRM", QStringLiteral("ООО \"Зерно\" и 'Ко'"));
        data.post();
        // Two single quotes within the quoted value stand for one, while double quotes are
        // ordinary characters. The filter therefore looks for exactly the name stored above.
        data.setFilter(QStringLiteral("NAME_FIRM='ООО \"Зерно\" и ''Ко'''"));
        QCOMPARE(data.recordCount(), 1);
        // The record without a lot never matches a lot filter.
        data.setFilter(QStringLiteral("ID_GOOD=0"));
        // The new record's lot was never set. Null must not be taken for 0, or that record would
        // be shown here.
        QCOMPARE(data.recordCount(), 0);
    }

    void locateFindsTheFirstMatch()
    {
        ClientDataSet data;
        makeCargo(data);
        data.first();
        // The text 3 matches the integer field, so the sought value is converted to the field's
        // type before it is compared.
        QVERIFY(data.locate(u"id_good", QStringLiteral("3")));
        QCOMPARE(data.currentRow(), 3);
        QVERIFY(!data.locate(u"ID_GOOD", 9));
        // A search that finds nothing leaves the current row where it was.
        QCOMPARE(data.currentRow(), 3);
        QVERIFY(!data.locate(u"CARGO_VALUE", 1.0));
        // An invalid value searches for null. The cargo values were never filled in, so the first
        // row already matches.
        QVERIFY(data.locate(u"CARGO_VALUE", QVariant()));
        QCOMPARE(data.currentRow(), 0);
        data.setFilter(QStringLiteral("ID_GOOD=1"));
        QVERIFY(data.locate(u"NAME_FIRM", QStringLiteral("Гамма")));
        // The result is a position among the shown rows: Гамма is stored at row 2 but is the
        // second of the two rows of lot 1.
        QCOMPARE(data.currentRow(), 1);
        QVERIFY(!data.locate(u"NAME_FIRM", QStringLiteral("Бета")));
    }

    // The payment terms' kind of record set: one record per lot, found by the lot's key as records
    // come and go around it.
    void keyFindsItsRecordAsRecordsComeAndGo()
    {
        ClientDataSet data;
        data.addFieldDef(QStringLiteral("ID_GOOD"), DataType::Integer);
        data.addFieldDef(QStringLiteral("NAME_FIRM"), DataType::String, 400);
        data.createDataSet();
        // The key is set while the set is still empty, so the index has to follow each later post,
        // deletion and reload.
        data.setKeyField(u"id_good");
        for (int good = 1; good <= 5; ++good) {
            data.append();
            data.setValue(u"ID_GOOD", good * 10);
            data.setValue(u"NAME_FIRM", QString::number(good));
            data.post();
        }
        // Keys 10 to 50 stand at rows 0 to 4, so 30 is at row 2. A missing key gives -1 and not an
        // error.
        QCOMPARE(data.findKey(30), 2);
        QCOMPARE(data.findKey(31), -1);
        // A record taken from the middle moves those after it up.
        data.setCurrentRow(1);
        data.deleteRecord();
        QCOMPARE(data.findKey(20), -1);
        QCOMPARE(data.findKey(10), 0);
        // With 20 removed the order is 10, 30, 40, 50, so the last key has moved from row 4 to row
        // 3.
        QCOMPARE(data.findKey(50), 3);
        // A record whose key is edited is found by its new key only.
        data.setCurrentRow(data.findKey(40));
        data.edit();
        data.setValue(u"ID_GOOD", 41);
        data.post();
        QCOMPARE(data.findKey(40), -1);
        // The edit changes the key but not the record's place, so 41 is found at row 2, where 40
        // was.
        QCOMPARE(data.findKey(41), 2);
        // Filtered, a key is the row among those shown, and a hidden record is not found.
        data.setFilter(QStringLiteral("NAME_FIRM='5'"));
        // The record with key 50 is stored at row 3 but is the only one shown, so it is row 0
        // here.
        QCOMPARE(data.findKey(50), 0);
        QCOMPARE(data.findKey(10), -1);
        data.setFilter(QString());
        // Emptied, then filled anew with rows of the same fields: the index follows.
        data.emptyDataSet();
        QCOMPARE(data.findKey(10), -1);
        // The key field stays in force when the data is replaced. The second row has no key, which
        // is accepted.
        data.setData(data.fields(), { { 7, QStringLiteral("a") }, { QVariant(), QStringLiteral("b") } });
        QCOMPARE(data.findKey(7), 0);
    }

    void keyHeldTwiceIsRefused()
    {
        ClientDataSet data;
        data.addFieldDef(QStringLiteral("ID_GOOD"), DataType::Integer);
        data.createDataSet();
        data.setKeyField(u"ID_GOOD");
        data.append();
        data.setValue(u"ID_GOOD", 1);
        data.post();
        data.append();
        data.setValue(u"ID_GOOD", 1);
        // The duplicate is found on posting, not on assignment. The record stays open in its
        // buffer, so the caller can correct the key or cancel.
        QVERIFY_THROWS_EXCEPTION(DataSetError, data.post());
        QCOMPARE(data.state(), ClientDataSet::State::Insert);
        data.cancel();
        QCOMPARE(data.recordCount(), 1);
        QCOMPARE(data.findKey(1), 0);
        // A load with a repeated key is refused as a whole. Key 1 is still found afterwards, so
        // the old rows were not replaced by a part of the new ones.
        QVERIFY_THROWS_EXCEPTION(DataSetError, data.setData(data.fields(), { { 2 }, { 2 } }));
        QCOMPARE(data.findKey(1), 0);
    }

    void assignDataCopiesEveryRow()
    {
        ClientDataSet source;
        makeCargo(source);
        source.setFilter(QStringLiteral("ID_GOOD=1"));
        ClientDataSet copy;
        copy.assignData(source);
        // The source shows only two rows, but the copy takes the hidden ones as well and does not
        // take over the filter.
        QCOMPARE(copy.recordCount(), 4);
        copy.first();
        copy.edit();
        copy.setValue(u"NAME_FIRM", QStringLiteral("копия"));
        copy.post();
        source.first();
        // Both sets held Альфа in their first row. The edit of the copy must not reach the source.
        QCOMPARE(source.value(u"NAME_FIRM").toString(), QStringLiteral("Альфа"));
    }

    void openAndExecuteGoThroughTheProvider()
    {
        MemoryServer server;
        server.records.fields
            = { { "id_session", DataType::Integer, 0 }, { "name_session", DataType::String, 50 } };
        server.records.rows = { { 7, QStringLiteral("Зерно") }, { 8, QVariant() } };
        server.outputValue = 1;

        ClientDataSet data;
        // Opening needs a server to ask, so without one the call is refused.
        QVERIFY_THROWS_EXCEPTION(DataSetError, data.open());
        data.setRemoteServer(&server);
        data.setProviderName(QStringLiteral("sessions_OP"));
        // The input value is sent to the provider, while the cursor only marks where the records
        // come back and carries no value.
        data.params().create(QStringLiteral("vFromOff"), DataType::String, ParamDirection::Input);
        data.params().create(QStringLiteral("vpCursor"), DataType::Cursor, ParamDirection::Output);
        data.params().setValue(u"VFROMOFF", QStringLiteral("YES"));
        data.open();
        QCOMPARE(server.lastProvider, QStringLiteral("sessions_OP"));
        QCOMPARE(server.lastParams.at(0).value, QVariant("YES"));
        QCOMPARE(data.recordCount(), 2);
        // Opening puts the set on its first row, unlike filling it by append, which ends on the
        // last.
        QCOMPARE(data.currentRow(), 0);
        QCOMPARE(data.value(u"NAME_SESSION").toString(), QStringLiteral("Зерно"));

        data.params().clear();
        data.params().create(QStringLiteral("viShow"), DataType::Integer, ParamDirection::Output);
        data.execute();
        // The server wrote 1 into the output parameter, so the set must pass on its own parameters
        // and not a copy.
        QCOMPARE(data.params().value(u"vishow"), QVariant(1));
        // Execute brings no records and must leave those already loaded in place.
        QCOMPARE(data.recordCount(), 2);

        // The row has one value for two fields and does not fit. The open fails and the set is
        // closed, so the two earlier records do not remain as if they were the new result.
        server.records.rows = { { 1 } };
        QVERIFY_THROWS_EXCEPTION(DataSetError, data.open());
        QVERIFY(!data.isActive());
    }

    void paramsKeepTheirOrderAndTypes()
    {
        Params params;
        params.create(QStringLiteral("P_Id_FirmBroker"), DataType::Integer, ParamDirection::Input);
        params.create(QStringLiteral("p_DATE_SESSION"), DataType::Date, ParamDirection::Input);
        params.create(QStringLiteral("p_Cursor"), DataType::Cursor, ParamDirection::Output);
        // Parameter names are compared without regard to case, so this name is already taken by
        // the cursor above.
        QVERIFY_THROWS_EXCEPTION(DataSetError,
            params.create(QStringLiteral("P_CURSOR"), DataType::Cursor, ParamDirection::Output));
        params.setValue(u"p_id_firmbroker", QStringLiteral("15"));
        params.setValue(u"P_DATE_SESSION", QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        // Values are converted to the declared type on assignment: the text 15 becomes a number,
        // and the date loses its 9:00.
        QCOMPARE(params.at(0).value, QVariant(15));
        QCOMPARE(params.at(1).value, QVariant(QDate(2024, 3, 5)));
        QCOMPARE(params.at(2).name, QStringLiteral("p_Cursor"));
        // A cursor is filled by the provider, so assigning a value to it is an error, just as an
        // unknown name is.
        QVERIFY_THROWS_EXCEPTION(DataSetError, params.setValue(u"p_cursor", 1));
        QVERIFY_THROWS_EXCEPTION(DataSetError, params.setValue(u"missing", 1));
        QVERIFY_THROWS_EXCEPTION(DataSetError, params.setValue(u"P_Id_FirmBroker", QStringLiteral("15,5")));
        // An invalid value clears the parameter to null whatever its declared type.
        params.setValue(0, QVariant());
        QVERIFY(!params.at(0).value.isValid());
    }

    void changesAreSignalled()
    {
        ClientDataSet data;
        makeCargo(data);
        // The spies are attached after the four rows were added, so they count only the changes
        // made below.
        QSignalSpy inserted(&data, &ClientDataSet::rowInserted);
        QSignalSpy changed(&data, &ClientDataSet::rowChanged);
        QSignalSpy removed(&data, &ClientDataSet::rowRemoved);
        QSignalSpy current(&data, &ClientDataSet::currentChanged);
        data.append();
        data.post();
        data.edit();
        data.setValue(u"ID_GOOD", 9);
        data.post();
        data.deleteRecord();
        QCOMPARE(inserted.size(), 1);
        // The set held rows 0 to 3, so the new record is reported at row 4.
        QCOMPARE(inserted.at(0).at(0).toInt(), 4);
        // Only the edit counts as a change. Posting the appended record must not be reported as a
        // change on top of its insertion.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(removed.size(), 1);
        // The deleted record was the last, at row 4, so the final signal names row 3 as current.
        QCOMPARE(current.last().at(0).toInt(), 3);
    }
};

HV_TEST_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"

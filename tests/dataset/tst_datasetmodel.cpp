/*
 * Changes a ClientDataSet by editing, filtering, reloading and destroying it, and checks that the
 * DataSetModel attached to it shows the same rows, columns and texts. The tests never tell the
 * model to refresh, so whatever it shows after a change must have come from the dataset.
 */
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetModel.h"
#include "platform/FormatSettings.h"

#include "support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

using namespace dataset;

class TestDataSetModel : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, because the expected display texts, such as 1234,5 and 31.01.2024,
    // depend on the format settings.
    void init() { platform::FormatSettings::installDefaults(); }

    // The tester checks every signal and answer of the model while the dataset changes under it.
    void followsEveryChangeOfTheDataSet()
    {
        ClientDataSet data;
        DataSetModel model(&data);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);

        data.addFieldDef(QStringLiteral("ID_GOOD"), DataType::Integer);
        data.addFieldDef(QStringLiteral("CARGO_VALUE"), DataType::Float);
        data.addFieldDef(QStringLiteral("date_reg"), DataType::Date);
        data.createDataSet();
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("date_reg"));

        // The spies start after the dataset is created, so they count only what the records below
        // cause.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The key 1 occurs twice so that the filter further down keeps two rows. Each append and
        // post together must give one insertion, four in all.
        for (int good : { 1, 2, 1, 3 }) {
            data.append();
            data.setValue(u"ID_GOOD", good);
            data.setValue(u"CARGO_VALUE", 1234.5);
            data.setValue(u"date_reg", QDate(2024, 1, 31));
            data.post();
        }
        QCOMPARE(inserted.size(), 4);
        QCOMPARE(model.rowCount(), 4);
        // The display role gives formatted text, the edit role the number itself.
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("1234,5"));
        QCOMPARE(model.index(0, 1).data(Qt::EditRole), QVariant(1234.5));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("31.01.2024"));

        data.setCurrentRow(1);
        data.edit();
        data.setValue(u"CARGO_VALUE", QVariant());
        data.post();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.index(1, 1).data().toString(), QString());

        // Of the keys 1, 2, 1, 3 two pass. The second of them is then changed to 5, and that post
        // must account for the only removal counted so far.
        data.setFilter(QStringLiteral("ID_GOOD=1"));
        QCOMPARE(model.rowCount(), 2);
        data.last();
        data.edit();
        data.setValue(u"ID_GOOD", 5); // leaves the filtered rows
        data.post();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(model.rowCount(), 1);
        data.append();
        data.setValue(u"ID_GOOD", 1);
        data.post();
        QCOMPARE(model.rowCount(), 2);
        data.first();
        data.deleteRecord();
        QCOMPARE(model.rowCount(), 1);

        // Four records, one appended and one deleted make four again; the record with key 5 was
        // only hidden.
        data.setFilter(QString());
        QCOMPARE(model.rowCount(), 4);
        data.emptyDataSet();
        QCOMPARE(model.rowCount(), 0);
        // setData replaces fields as well as rows, so three columns become one.
        data.setData({ { QStringLiteral("name"), DataType::String, 0 } },
            { { QStringLiteral("а") }, { QStringLiteral("б") } });
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("б"));
        data.close();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
    }

    void outlivesItsDataSet()
    {
        auto data = std::make_unique<ClientDataSet>();
        data->addFieldDef(QStringLiteral("a"), DataType::String);
        data->createDataSet();
        data->append();
        data->post();
        DataSetModel model(data.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 1);
        // The model still exists when its dataset is destroyed, and must then answer as an empty
        // one.
        data.reset();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
    }
};

HV_TEST_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"

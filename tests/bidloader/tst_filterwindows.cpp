// The filter row, the filter line and the filter dialogs over a small list, driven as a user drives
// them: the drop-down choices of a filter cell, "Пользовательский фильтр", "Построитель фильтра"
// with two groups saved to a file and opened in a fresh list, and files that are refused.
#include "support/TestMain.h"

#include "FilterDriving.h"

#include "bidloader/filterwindows/ConditionEditor.h"
#include "bidloader/filterwindows/FilterLine.h"
#include "bidloader/filterwindows/GridFilterRow.h"
#include "bidloader/rowfilter/RowFilterProxy.h"
#include "support/MessageBoxScript.h"
#include "support/ModalDialogDriver.h"
#include "support/NamedChild.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using namespace filterdriving;
using testsupport::ModalDialogDriver;
using testsupport::named;

namespace {

// The order is that of the header labels, of the texts in each row and of the list given to
// headerColumns; the same number also ends the object name of a column's filter cell.
enum Column { Name, Volume, Date };

// A list of four firms with the filter row above and the filter line below.
class ListWindow : public QWidget {
public:
    // The model gets its captions and rows before the proxy is set up, because headerColumns is
    // given the filled model, and the filter row and line are built last, over a proxy that knows
    // its columns.
    ListWindow()
    {
        model.setHorizontalHeaderLabels(
            { QStringLiteral("Наименование"), QStringLiteral("Объем"), QStringLiteral("Дата") });
        // One firm has no date and another no volume, so a test for empty or filled cells splits
        // the list. Volumes and dates are plain texts here; the types given to headerColumns make
        // them compare as numbers and days.
        const QList<QStringList> rows {
            { QStringLiteral("ООО «Ромашка»"), QStringLiteral("1 000,25"), QStringLiteral("15.01.2026") },
            { QStringLiteral("СООО «Продимпорт»"), QStringLiteral("9,5"), QStringLiteral("01.02.2026") },
            { QStringLiteral("ЧТУП «Агроторг»"), QStringLiteral("12"), QString() },
            { QStringLiteral("ОАО «Хлебозавод»"), QString(), QStringLiteral("20.03.2026") },
        };
        for (const QStringList& row : rows) {
            // The model takes ownership of the items with appendRow, so nothing here deletes them.
            QList<QStandardItem*> items;
            for (const QString& text : row)
                items << new QStandardItem(text);
            model.appendRow(items);
        }
        proxy.setSourceModel(&model);
        // Keys are matched to columns by position. They are the names a filter file uses for its
        // columns, as in "condition NAME", while the captions shown to the user come from the
        // header.
        proxy.setFilterColumns(rowfilter::headerColumns(model,
            { { QStringLiteral("NAME") }, { QStringLiteral("VOLUME"), rowfilter::ValueType::Number },
                { QStringLiteral("DATE_REG"), rowfilter::ValueType::Date } }));
        grid = new QTableView(this);
        grid->setModel(&proxy);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(
            new GridFilterRow(*grid, *grid->horizontalHeader(), proxy, QStringLiteral("listFilter"), this));
        layout->addWidget(grid, 1);
        layout->addWidget(new FilterLine(proxy, QStringLiteral("listLine"), this));
        resize(700, 300);
        // Shown at once, so that a test can send clicks and keys as soon as the window is
        // constructed.
        show();
    }

    // Read through the proxy, so the result holds the rows the filter lets through, in the order
    // shown.
    QStringList names() const
    {
        QStringList shown;
        for (int row = 0; row < proxy.rowCount(); ++row)
            shown << proxy.index(row, Name).data().toString();
        return shown;
    }

    // Gives null when no cell of that name exists. For Volume the name looked up is
    // "listFilter_1".
    QComboBox* cell(int column) const
    {
        return findChild<QComboBox*>(QStringLiteral("listFilter_%1").arg(column));
    }

    QString words() const { return named<QLabel>(*this, "listLineWords")->text(); }

    // Declared before the proxy that reads it: members go in reverse order, so the proxy is
    // destroyed first.
    QStandardItemModel model;
    rowfilter::RowFilterProxy proxy;
    QTableView* grid = nullptr;
};

// The builder's tree as a person leaves it: (names begin with "ооо" or contain "агро") and not
// (dated after the first of January and of a volume above 100).
void buildTwoGroups(QDialog* builder)
{
    auto* tree = named<QTreeWidget>(*builder, "filterTree");
    // An empty group holds a placeholder row in place of conditions, and a builder opened without
    // a filter starts with just that under its root.
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0),
        QStringLiteral("нажмите кнопку для добавления нового условия"));
    addGroupOfTwo(builder, QStringLiteral("ИЛИ"), { "Наименование", "начинается с", "ооо" },
        { "Наименование", "содержит", "агро" });
    // The group has taken the placeholder's index under the root, and its own placeholder has
    // given way to the two conditions.
    QCOMPARE(tree->topLevelItem(0)->child(0)->childCount(), 2);
    // The negation covers the pair as a whole. «Агроторг» has no date and a volume of 12, so the
    // pair is false and the row stays; «Ромашка», dated 15.01.2026 with 1 000,25, satisfies both
    // and drops out although its name matches.
    addGroupOfTwo(
        builder, QStringLiteral("НЕТ И"), { "Дата", "больше", "01.01.2026" }, { "Объем", "больше", "100" });
    QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
}

// Text values stand in quotes, dates and numbers do not. The brackets show the grouping, and the
// "и" between the groups is the root's own conjunction.
const QString kTwoGroupsWords
    = QStringLiteral("(Наименование начинается с 'ооо' или Наименование содержит 'агро') и "
                     "нет (Дата больше 01.01.2026 и Объем больше 100)");

} // namespace

// No data members: each test builds its own ListWindow, so the tests can run in any order or
// alone.
class TestFilterWindows : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, so a dialog left open
    // is reported against the test that opened it.
    void cleanup() { HV_VERIFY_NO_WINDOWS_LEFT(); }

    void filterCellChoices()
    {
        ListWindow window;
        // pick returns the entries the cell offered. The fixed choices come first, then the values
        // in numeric order: as texts, "9,5" would come last, not first. The empty volume is not
        // listed as a value.
        QCOMPARE(pick(window.cell(Volume), QStringLiteral("(Пустые)")),
            QStringList({ "(Все)", "(Выбор...)", "(Пустые)", "(НеПустые)", "9,5", "12", "1 000,25" }));
        QCOMPARE(window.names(), QStringList { "ОАО «Хлебозавод»" });
        QCOMPARE(window.cell(Volume)->currentText(), QStringLiteral("(Пустые)"));
        QCOMPARE(window.words(), QStringLiteral("Объем пусто"));

        // The new choice replaces the former one in the same cell. Were the two joined, no row
        // could be both empty and filled and the list would be bare.
        pick(window.cell(Volume), QStringLiteral("(НеПустые)"));
        QCOMPARE(window.names().size(), 3);
        pick(window.cell(Volume), QStringLiteral("12"));
        QCOMPARE(window.names(), QStringList { "ЧТУП «Агроторг»" });
        QCOMPARE(window.words(), QStringLiteral("Объем равно 12"));
        // Taking the filter off empties the cell and the filter line; the words "(Все)" are not
        // left standing in the cell.
        pick(window.cell(Volume), QStringLiteral("(Все)"));
        QCOMPARE(window.names().size(), 4);
        QCOMPARE(window.cell(Volume)->currentText(), QString());
        QCOMPARE(window.words(), QString());

        // Typing filters as it did: what the cell contains, without regard to case.
        type(window.cell(Name), QStringLiteral("ооо"));
        // «Продимпорт» matches by the letters after the first one of "СООО", which a test for the
        // beginning of the name would miss.
        QCOMPARE(window.names(), QStringList({ "ООО «Ромашка»", "СООО «Продимпорт»" }));
        // This filter is still on when the dates are read below, yet 20.03.2026 is among them, a
        // date of a firm now hidden: the choices come from the whole list, not from the rows on
        // show.
        QCOMPARE(window.words(), QStringLiteral("Наименование содержит 'ооо'"));
        // Dates in the order of days.
        QCOMPARE(pick(window.cell(Date), QStringLiteral("(Все)")).mid(4),
            QStringList({ "15.01.2026", "01.02.2026", "20.03.2026" }));
    }

    void customFilterOfAColumn()
    {
        ListWindow window;
        {
            // The driver is set up before the pick, since picking "(Выбор...)" is what opens the
            // modal dialog; the function given here then acts in it.
            auto driver = ModalDialogDriver::of<QDialog>(QStringLiteral("customFilter"), [](QDialog* dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Пользовательский фильтр"));
                // The hints are looked for by their text among all labels of the dialog, so their
                // place in it does not matter.
                QStringList labels;
                for (const QLabel* label : dialog->findChildren<QLabel*>())
                    labels << label->text();
                QVERIFY(labels.contains(QStringLiteral("Показать только те строки, значения которых:")));
                QVERIFY(labels.contains(
                    QStringLiteral("Используйте _ - одиночный символ, % - последовательность символов")));
                QCOMPARE(named<QLabel>(*dialog, "columnCaption")->text(), QStringLiteral("Наименование"));
                setCondition(named<ConditionEditor>(*dialog, "firstCondition"), {},
                    QStringLiteral("начинается с"), QStringLiteral("ооо"));
                // With "or" a name needs to meet one of the conditions. «Ромашка» meets the first;
                // «Агроторг» meets the second, where "_" in "т_рг»" stands for the "о" of "торг»".
                QTest::mouseClick(named<QRadioButton>(*dialog, "orButton"), Qt::LeftButton);
                setCondition(named<ConditionEditor>(*dialog, "secondCondition"), {},
                    QStringLiteral("заканчивается на"), QStringLiteral("т_рг»"));
                click(dialog, "okButton");
            });
            pick(window.cell(Name), QStringLiteral("(Выбор...)"));
            // Without this the test could go on although the dialog never appeared and nothing in
            // the function above was checked.
            QVERIFY(driver.done());
        }
        QCOMPARE(window.names(), QStringList({ "ООО «Ромашка»", "ЧТУП «Агроторг»" }));
        // The filter line names the column in each condition; the cell, which sits over its
        // column, leaves the name out.
        QCOMPARE(window.words(),
            QStringLiteral("Наименование начинается с 'ооо' или Наименование заканчивается на 'т_рг»'"));
        QCOMPARE(window.cell(Name)->currentText(),
            QStringLiteral("начинается с 'ооо' или заканчивается на 'т_рг»'"));

        // Opened again it shows the column's conditions; "Отмена" keeps them.
        {
            auto driver = ModalDialogDriver::of<QDialog>(QStringLiteral("customFilter"), [](QDialog* dialog) {
                // Both editors have boxes called "operator" and "value", so these are looked up
                // inside the editor and not in the whole dialog.
                auto* first = named<ConditionEditor>(*dialog, "firstCondition");
                QCOMPARE(named<QComboBox>(*first, "operator")->currentText(), QStringLiteral("начинается с"));
                QCOMPARE(named<QComboBox>(*first, "value")->currentText(), QStringLiteral("ооо"));
                QVERIFY(named<QRadioButton>(*dialog, "orButton")->isChecked());
                click(dialog, "cancelButton");
            });
            pick(window.cell(Name), QStringLiteral("(Выбор...)"));
            QVERIFY(driver.done());
        }
        QCOMPARE(window.names().size(), 2);

        // A number column takes numbers only.
        testsupport::MessageBoxScript boxes;
        // One answer for one message: the second press of "ОК", with a proper number, must raise
        // none.
        boxes.answer(platform::MsgResult::Ok);
        {
            auto driver = ModalDialogDriver::of<QDialog>(QStringLiteral("customFilter"), [](QDialog* dialog) {
                auto* first = named<ConditionEditor>(*dialog, "firstCondition");
                // A substring test is not offered for a column of numbers.
                QVERIFY(named<QComboBox>(*first, "operator")->findText(QStringLiteral("содержит")) < 0);
                setCondition(first, {}, QStringLiteral("больше"), QStringLiteral("много"));
                click(dialog, "okButton");
                // The refused value leaves the dialog open, so it can be corrected in place.
                QVERIFY(dialog->isVisible());
                type(named<QComboBox>(*first, "value"), QStringLiteral("10"));
                click(dialog, "okButton");
            });
            pick(window.cell(Volume), QStringLiteral("(Выбор...)"));
            QVERIFY(driver.done());
        }
        QCOMPARE(boxes.texts(), QStringList { "Неверное значение" });
        // Conditions on different columns must hold together. Both firms left by the name filter
        // have more than 10, namely 1 000,25 and 12, so the list is the same as before.
        QCOMPARE(window.names(), QStringList({ "ООО «Ромашка»", "ЧТУП «Агроторг»" }));
        QCOMPARE(window.cell(Volume)->currentText(), QStringLiteral("больше 10"));
    }

    void builderFilterSavedAndOpenedInAFreshList()
    {
        testsupport::TempFolder folder;
        const QString path = folder.filePath(QStringLiteral("Мой.flt"));
        testsupport::FileDialogScript files;
        // The first answer serves the save dialog and the second the open dialog in the fresh
        // window.
        files.answer(path).answer(path);
        {
            // This window is gone before the fresh one is built, so the filter seen there can come
            // from the file alone.
            ListWindow window;
            inBuilder(window, "listLineCustomize", [&](QDialog* builder) {
                QCOMPARE(builder->windowTitle(), QStringLiteral("Построитель фильтра"));
                QStringList texts;
                // The texts keep their "&", which marks the access key, so the expected ones are
                // written with it.
                for (const QPushButton* button : builder->findChildren<QPushButton*>())
                    texts << button->text();
                for (const char* text : { "Добавить &условие", "Добавить &группу", "Удалить строку",
                         "Очистить &всё", "&Открыть...", "&Сохранить как...", "&Применить", "Отмена" })
                    QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
                buildTwoGroups(builder);
                click(builder, "applyButton");
                // Checked while the builder is still open: "Применить" filters the list without
                // closing it.
                QCOMPARE(window.names(), QStringList { "ЧТУП «Агроторг»" });
                click(builder, "saveAsButton");
                click(builder, "okButton");
            });
            QCOMPARE(window.names(), QStringList { "ЧТУП «Агроторг»" });
            QCOMPARE(window.words(), kTwoGroupsWords);
        }
        // Neither applying the filter nor accepting the builder asks for a file.
        QCOMPARE(files.shown().size(), 1);
        QCOMPARE(files.shown().at(0).kind, platform::FileDialogRequest::Kind::Save);
        QCOMPARE(files.shown().at(0).filter, QStringLiteral("Фильтры (*.flt)"));
        // The request's directory field carries the name proposed for a new file.
        QCOMPARE(files.shown().at(0).directory, QStringLiteral("Новый.flt"));
        QVERIFY(QFile::exists(path));

        ListWindow fresh;
        QCOMPARE(fresh.names().size(), 4);
        inBuilder(fresh, "listLineCustomize", [&](QDialog* builder) {
            click(builder, "openButton");
            auto* tree = named<QTreeWidget>(*builder, "filterTree");
            QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
            click(builder, "okButton");
        });
        QCOMPARE(files.shown().at(1).kind, platform::FileDialogRequest::Kind::Open);
        QCOMPARE(files.shown().at(1).filter, QStringLiteral("Фильтры (*.flt)"));
        QCOMPARE(fresh.names(), QStringList { "ЧТУП «Агроторг»" });
        // The same words as before saving, so the nesting, the conjunctions and the negation all
        // came back from the file.
        QCOMPARE(fresh.words(), kTwoGroupsWords);
    }

    void builderRowsRemovedAndCleared()
    {
        ListWindow window;
        type(window.cell(Name), QStringLiteral("ооо"));
        inBuilder(window, "listLineCustomize", [&](QDialog* builder) {
            auto* tree = named<QTreeWidget>(*builder, "filterTree");
            QTreeWidgetItem* root = tree->topLevelItem(0);
            // The row's condition is there to edit.
            QCOMPARE(root->childCount(), 1);
            // The condition typed into the filter row appears in the builder as an ordinary row,
            // with the operator that typing implies.
            QCOMPARE(named<QComboBox>(*rowOf(builder, root->child(0)), "operator")->currentText(),
                QStringLiteral("содержит"));
            // The new group becomes the current row, so without a further click the next condition
            // would go into it.
            click(builder, "addGroupButton");
            QCOMPARE(tree->currentItem()->child(0)->text(0),
                QStringLiteral("нажмите кнопку для добавления нового условия"));
            // Clicking into a condition's value makes its row the current one: the new condition joins
            // the root, not the new group.
            QWidget* typed = rowOf(builder, root->child(0));
            QTest::mouseClick(named<QComboBox>(*typed, "value")->lineEdit(), Qt::LeftButton);
            QCOMPARE(currentRow(builder), root->child(0));
            click(builder, "addConditionButton");
            // The typed condition, the empty group and the new condition, which is added at the
            // end and becomes current.
            QCOMPARE(root->childCount(), 3);
            QCOMPARE(currentRow(builder), root->child(2));
            click(builder, "removeRowButton");
            // The current row is what gets removed. The new condition has gone already; now the
            // group goes with its placeholder.
            tree->setCurrentItem(root->child(1));
            click(builder, "removeRowButton");
            QCOMPARE(root->childCount(), 1);
            click(builder, "clearAllButton");
            // Fetched anew, since the item pointed to before the clearing need not have survived
            // it.
            root = tree->topLevelItem(0);
            QCOMPARE(root->childCount(), 1);
            QCOMPARE(root->child(0)->text(0), QStringLiteral("нажмите кнопку для добавления нового условия"));
            click(builder, "cancelButton");
        });
        // Cancelling drops the clearing too: the two names matching "ооо" are still the ones
        // shown.
        QCOMPARE(window.names().size(), 2);
        inBuilder(window, "listLineCustomize", [&](QDialog* builder) {
            click(builder, "clearAllButton");
            click(builder, "okButton");
        });
        QCOMPARE(window.names().size(), 4);
        // The cell of the filter row follows the filter the builder leaves, so it no longer shows
        // "ооо".
        QCOMPARE(window.cell(Name)->currentText(), QString());
    }

    void refusedFilesLeaveTheListAsItWas_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Lines are counted from 1: the signature, the group, then the condition with the unknown
        // operator "sounds".
        QTest::newRow("malformed") << QByteArray(
            "HARVELLA-FILTER 1\ngroup and\ncondition NAME sounds \"о\"\nend\n")
                                   << QStringLiteral("Файл фильтра повреждён: строка 3.");
        // The 70 * 1024 = 71,680 line breaks are there for the size alone.
        QTest::newRow("oversized") << QByteArray("HARVELLA-FILTER 1\ngroup and\n")
                + QByteArray(70 * 1024, '\n')
                + "end\n" << QStringLiteral("Файл фильтра слишком велик.");
        QTest::newRow("foreign") << QByteArray("[Proxy]\nHost=1\n")
                                 << QStringLiteral("Файл не является файлом фильтра.");
        // Well formed, but its column key is none of NAME, VOLUME and DATE_REG.
        QTest::newRow("another list")
            << QByteArray("HARVELLA-FILTER 1\ngroup and\ncondition CLIENT_NAME blank\nend\n")
            << QStringLiteral("Фильтр в файле составлен для другого списка.");
    }

    void refusedFilesLeaveTheListAsItWas()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        testsupport::TempFolder folder;
        const QString path = folder.filePath(QStringLiteral("Плохой.flt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes to disk before the builder reads them.
        file.close();
        testsupport::FileDialogScript files;
        files.answer(path);
        testsupport::MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);

        ListWindow window;
        // A filter is put on first, so that there is something a refused file could damage.
        type(window.cell(Name), QStringLiteral("ооо"));
        inBuilder(window, "listLineCustomize", [&](QDialog* builder) {
            click(builder, "openButton");
            auto* tree = named<QTreeWidget>(*builder, "filterTree");
            QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
            // Accepted, not cancelled: "ОК" puts the builder's tree into effect, so the unchanged
            // list below shows that the tree itself was spared.
            click(builder, "okButton");
        });
        QCOMPARE(boxes.texts(), QStringList { message });
        QCOMPARE(boxes.shown().at(0).icon, platform::MsgIcon::Warning);
        QCOMPARE(window.names(), QStringList({ "ООО «Ромашка»", "СООО «Продимпорт»" }));
        QCOMPARE(window.words(), QStringLiteral("Наименование содержит 'ооо'"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the code moc generates for it has to
// be included below the definition.
HV_TEST_MAIN(TestFilterWindows)
#include "tst_filterwindows.moc"

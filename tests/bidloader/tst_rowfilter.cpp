// The conditions by which the lists keep their rows, without windows: each operator and group kind
// on cells that pass or not, the proxy of a grid, and the filter file written, read and refused.
#include "bidloader/rowfilter/FilterFile.h"
#include "bidloader/rowfilter/FilterMatcher.h"
#include "bidloader/rowfilter/FilterWords.h"
#include "bidloader/rowfilter/RowFilterProxy.h"

#include <QDate>
#include <QStandardItemModel>
#include <QTest>

using namespace rowfilter;

// Builds filter trees from short helper calls and checks them against single cells, a proxy over a
// four-row list and the text form of a filter. Values pass through the parser for shown text, so
// the tests state them as a user sees them, such as "1 000,25" or "15.01.2026". FilterMatcher
// decides on one row through a callback that returns a cell's text, RowFilterProxy applies
// conditions to a model, and writeFilterFile and readFilterFile turn a tree into bytes and back.
// The column list kColumns is shared by these paths, and its order has to agree with the enum and
// with the model's columns. The metatype declarations let the enums travel through Qt Test's data
// tables.
Q_DECLARE_METATYPE(rowfilter::ValueType)
Q_DECLARE_METATYPE(rowfilter::Operator)
Q_DECLARE_METATYPE(rowfilter::GroupKind)

namespace {

// The columns of the small list below.
const QList<FilterColumn> kColumns {
    { QStringLiteral("NAME"), QStringLiteral("Наименование"), ValueType::Text },
    { QStringLiteral("VOLUME"), QStringLiteral("Объем"), ValueType::Number },
    { QStringLiteral("DATE_REG"), QStringLiteral("Дата"), ValueType::Date },
    { {}, QStringLiteral("ID"), ValueType::Number },
};
// Positions in kColumns and in the rows of smallList, so reordering either means reordering this.
// The fourth column has no name here; the proxy test refers to it as 3.
enum { Name, Volume, Date };

// Builds a condition from text in the shown form, parsed by the type of the given column. The text
// must parse for that type, since the result is dereferenced unchecked: "1000,25" suits Volume,
// "абв" does not.
Condition condition(int column, Operator op, const QStringList& shown)
{
    // The values start empty and keep the caller's order, which lets a "between" be given as 5 and
    // 1.
    Condition result { column, op, {} };
    for (const QString& text : shown)
        result.values << *parseShownValue(kColumns.at(column).type, text);
    return result;
}

// The default empty list serves the operators that take no value: Blank, NotBlank and Past.
FilterNode leaf(int column, Operator op, const QStringList& shown = {})
{
    return FilterNode::leaf(condition(column, op, shown));
}

// Three consignees and a row whose cells hold nothing at all (Null).
std::unique_ptr<QStandardItemModel> smallList()
{
    // Four columns to match kColumns, the one without a key included.
    auto model = std::make_unique<QStandardItemModel>(0, 4);
    // The third row has an empty date, while its other cells are filled. Together with the Null
    // row below it gives two kinds of blank cell.
    const QList<QStringList> rows {
        { QStringLiteral("ООО «Ромашка»"), QStringLiteral("1 000,25"), QStringLiteral("15.01.2026"), "1" },
        { QStringLiteral("СООО «Продимпорт»"), QStringLiteral("9,5"), QStringLiteral("01.02.2026"), "2" },
        { QStringLiteral("ЧТУП «Агроторг»"), QStringLiteral("12"), QString(), "3" },
    };
    for (const QStringList& row : rows) {
        QList<QStandardItem*> items;
        for (const QString& text : row)
            items << new QStandardItem(text);
        // The model takes ownership of the items, so they are not deleted here.
        model->appendRow(items);
    }
    // Items made without text hold an invalid QVariant, unlike the empty string in the third row's
    // date. The Blank test on the date column expects both rows.
    QList<QStandardItem*> nulls;
    for (int c = 0; c < 4; ++c)
        nulls << new QStandardItem;
    model->appendRow(nulls);
    return model;
}

// Reads the names in the order the model presents them, so a comparison checks row order as well
// as which rows remain. A Null name comes out as an empty string.
QStringList shownNames(const QAbstractItemModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, Name).data().toString();
    return names;
}

const QString kMalformed = QStringLiteral("Файл фильтра повреждён: строка %1.");

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// "_data", so the two must be renamed together. No state is kept between tests: there are no
// members.
class TestRowFilter : public QObject {
    Q_OBJECT

private slots:
    void conditionOnACell_data()
    {
        // The column is an int, hence the int(...) casts in the rows: Qt Test checks the type of a
        // value put in a row against the type declared here.
        QTest::addColumn<int>("column");
        QTest::addColumn<Operator>("op");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("passes");
        const QString romashka = QStringLiteral("ООО «Ромашка»");
        // Text: without regard to case, Cyrillic included.
        QTest::newRow("равно, other case")
            << int(Name) << Operator::Equal << QStringList { "ооо «ромашка»" } << romashka << true;
        QTest::newRow("равно, another text")
            << int(Name) << Operator::Equal << QStringList { "ооо" } << romashka << false;
        // Equality with an empty text does not find blank cells; Blank is the operator for that.
        QTest::newRow("равно, blank cell")
            << int(Name) << Operator::Equal << QStringList { "" } << "" << false;
        // The negated operators let a blank cell through: it does not equal "ооо". The rows for
        // NotContains and NotIn below expect the same.
        QTest::newRow("не равно, blank cell")
            << int(Name) << Operator::NotEqual << QStringList { "ооо" } << "" << true;
        QTest::newRow("содержит, other case")
            << int(Name) << Operator::Contains << QStringList { "РОМАШ" } << romashka << true;
        QTest::newRow("содержит, blank cell")
            << int(Name) << Operator::Contains << QStringList { "а" } << "" << false;
        QTest::newRow("не содержит, blank cell")
            << int(Name) << Operator::NotContains << QStringList { "а" } << "" << true;
        QTest::newRow("не содержит") << int(Name) << Operator::NotContains << QStringList { "ромаш" }
                                     << romashka << false;
        QTest::newRow("_ is one character")
            << int(Name) << Operator::Contains << QStringList { "р_машка" } << romashka << true;
        // The underscore would have to cover "ома", three characters, for "р_шка" to be found in
        // "Ромашка".
        QTest::newRow("_ is exactly one")
            << int(Name) << Operator::Contains << QStringList { "р_шка" } << romashka << false;
        // Here % covers the four characters between "ООО" and "машка": the space, the opening
        // quote, "Р" and "о".
        QTest::newRow("% is any run")
            << int(Name) << Operator::Contains << QStringList { "ооо%машка" } << romashka << true;
        // Brackets and dots have a meaning in regular expressions, so they must be matched
        // literally if the pattern is ever turned into one.
        QTest::newRow("other signs are themselves")
            << int(Name) << Operator::Contains << QStringList { "(1)." } << "Склад (1)." << true;
        QTest::newRow("a dot is no wildcard")
            << int(Name) << Operator::Contains << QStringList { "." } << "абв" << false;
        QTest::newRow("начинается с")
            << int(Name) << Operator::BeginsWith << QStringList { "ооо" } << romashka << true;
        QTest::newRow("начинается с, not at the start")
            << int(Name) << Operator::BeginsWith << QStringList { "ромашка" } << romashka << false;
        QTest::newRow("не начинается с")
            << int(Name) << Operator::NotBeginsWith << QStringList { "ромашка" } << romashka << true;
        QTest::newRow("заканчивается на")
            << int(Name) << Operator::EndsWith << QStringList { "МАШКА»" } << romashka << true;
        QTest::newRow("не заканчивается на")
            << int(Name) << Operator::NotEndsWith << QStringList { "ооо" } << romashka << true;
        QTest::newRow("меньше, text order")
            << int(Name) << Operator::Less << QStringList { "б" } << "Агроторг" << true;
        QTest::newRow("пусто") << int(Name) << Operator::Blank << QStringList {} << "" << true;
        // A cell with a single space counts as filled, so Blank must not trim the text before
        // testing it.
        QTest::newRow("пусто, a blank is a character")
            << int(Name) << Operator::Blank << QStringList {} << " " << false;
        QTest::newRow("не пусто") << int(Name) << Operator::NotBlank << QStringList {} << "а" << true;
        QTest::newRow("не пусто, blank cell")
            << int(Name) << Operator::NotBlank << QStringList {} << "" << false;
        QTest::newRow("в") << int(Name) << Operator::In << QStringList { "агроторг", "ромашка" } << "Ромашка"
                           << true;
        QTest::newRow("не в") << int(Name) << Operator::NotIn << QStringList { "агроторг" } << "Ромашка"
                              << true;
        QTest::newRow("не в, blank cell")
            << int(Name) << Operator::NotIn << QStringList { "агроторг" } << "" << true;
        // Numbers by their value, not their text.
        QTest::newRow("меньше, as numbers")
            << int(Volume) << Operator::Less << QStringList { "10" } << "9,5" << true;
        // The space between thousands is dropped on reading, so "1 000,25" and "1000,25" are the
        // same number.
        QTest::newRow("равно, thousands")
            << int(Volume) << Operator::Equal << QStringList { "1000,25" } << "1 000,25" << true;
        // As text "1 000,25" would come before "2,5"; as numbers 1000.25 is greater than 2.5.
        QTest::newRow("больше") << int(Volume) << Operator::Greater << QStringList { "2,5" } << "1 000,25"
                                << true;
        QTest::newRow("больше или равно")
            << int(Volume) << Operator::GreaterOrEqual << QStringList { "12" } << "12" << true;
        QTest::newRow("меньше или равно")
            << int(Volume) << Operator::LessOrEqual << QStringList { "11,99" } << "12" << false;
        QTest::newRow("между, bounds included")
            << int(Volume) << Operator::Between << QStringList { "1", "5" } << "1" << true;
        // The bounds may come in descending order: 5 and 1 still keep 3.
        QTest::newRow("между, bounds either way")
            << int(Volume) << Operator::Between << QStringList { "5", "1" } << "3" << true;
        QTest::newRow("между, outside")
            << int(Volume) << Operator::Between << QStringList { "1", "5" } << "6" << false;
        // "2,50" matches the listed "2,5" because membership is decided by value too.
        QTest::newRow("в, numbers") << int(Volume) << Operator::In << QStringList { "1", "2,5" } << "2,50"
                                    << true;
        // A cell that cannot be read as a number equals no number, so Equal fails here and
        // NotEqual passes in the next row.
        QTest::newRow("не число, равно")
            << int(Volume) << Operator::Equal << QStringList { "1" } << "абв" << false;
        QTest::newRow("не число, не равно")
            << int(Volume) << Operator::NotEqual << QStringList { "1" } << "абв" << true;
        // A blank cell is not taken as 0, which would be less than 1 and pass.
        QTest::newRow("blank number, меньше")
            << int(Volume) << Operator::Less << QStringList { "1" } << "" << false;
        // Dates by the day, not their text.
        QTest::newRow("меньше, as dates")
            << int(Date) << Operator::Less << QStringList { "01.02.2026" } << "15.01.2026" << true;
        QTest::newRow("больше, as dates")
            << int(Date) << Operator::Greater << QStringList { "01.02.2026" } << "15.01.2027" << true;
        // The time in the cell is left out of the comparison: 10:00 on 21.12.2026 is still that
        // day.
        QTest::newRow("равно, date with time")
            << int(Date) << Operator::Equal << QStringList { "21.12.2026" } << "21.12.2026 10:00" << true;
        // Past depends on the current date, so the rows use years far to either side, 2000 and
        // 2999, and the result does not change with the day of the run.
        QTest::newRow("проходит") << int(Date) << Operator::Past << QStringList {} << "01.01.2000" << true;
        QTest::newRow("проходит, to come")
            << int(Date) << Operator::Past << QStringList {} << "01.01.2999" << false;
        QTest::newRow("проходит, blank") << int(Date) << Operator::Past << QStringList {} << "" << false;
    }

    void conditionOnACell()
    {
        QFETCH(int, column);
        QFETCH(Operator, op);
        QFETCH(QStringList, values);
        QFETCH(QString, cell);
        QFETCH(bool, passes);
        // The condition is given as the root itself, without a group around it, and the matcher
        // has to accept that.
        const FilterMatcher matcher(leaf(column, op, values), kColumns);
        // The callback ignores the column number it is asked for, so this checks the condition and
        // not which cell is fetched.
        QCOMPARE(matcher.passes([&](int) { return cell; }), passes);
    }

    void groups_data()
    {
        QTest::addColumn<GroupKind>("kind");
        // A member is given as the result it should have; the test below turns it into a condition
        // with that result.
        QTest::addColumn<QList<bool>>("members");
        QTest::addColumn<bool>("passes");
        QTest::newRow("И, one fails") << GroupKind::And << QList<bool> { true, false } << false;
        QTest::newRow("И, all pass") << GroupKind::And << QList<bool> { true, true } << true;
        QTest::newRow("ИЛИ, one passes") << GroupKind::Or << QList<bool> { false, true } << true;
        QTest::newRow("ИЛИ, none passes") << GroupKind::Or << QList<bool> { false, false } << false;
        QTest::newRow("НЕТ И, one fails") << GroupKind::NotAnd << QList<bool> { true, false } << true;
        QTest::newRow("НЕТ И, all pass") << GroupKind::NotAnd << QList<bool> { true, true } << false;
        QTest::newRow("НЕТ ИЛИ, one passes") << GroupKind::NotOr << QList<bool> { false, true } << false;
        QTest::newRow("НЕТ ИЛИ, none passes") << GroupKind::NotOr << QList<bool> { false, false } << true;
        // A group without members restricts nothing, so a group just added and not yet filled
        // hides no rows.
        QTest::newRow("empty И") << GroupKind::And << QList<bool> {} << true;
        QTest::newRow("empty НЕТ ИЛИ keeps all too") << GroupKind::NotOr << QList<bool> {} << true;
    }

    void groups()
    {
        QFETCH(GroupKind, kind);
        QFETCH(QList<bool>, members);
        QFETCH(bool, passes);
        // The cell read below is "а" throughout, so NotBlank stands for a member that passes and
        // Blank for one that fails. The list { true, false } becomes NotBlank and Blank: "И" gives
        // false and "НЕТ И" true.
        std::vector<FilterNode> nodes;
        for (bool member : members)
            nodes.push_back(leaf(Name, member ? Operator::NotBlank : Operator::Blank));
        // Nested in an "И" of its own, as the builder makes groups under the root.
        const FilterNode root = FilterNode::group(GroupKind::And, { FilterNode::group(kind, nodes) });
        QCOMPARE(FilterMatcher(root, kColumns).passes([](int) { return QStringLiteral("а"); }), passes);
    }

    void proxyKeepsTheRowsThatPass()
    {
        // Declared before the proxy, and so destroyed after it: the proxy is given a bare pointer
        // to the model.
        const auto model = smallList();
        RowFilterProxy proxy;
        proxy.setSourceModel(model.get());
        proxy.setFilterColumns(kColumns);
        // The fourth column has an empty key, which is what makes it unfit for filtering.
        QVERIFY(!proxy.isFilterable(3));

        proxy.setColumnText(Name, QStringLiteral("ооо"));
        // Text typed for a column means "contains" without regard to case, so "ооо" also finds
        // "СООО". The Null row has no name and drops out.
        QCOMPARE(shownNames(proxy), QStringList({ "ООО «Ромашка»", "СООО «Продимпорт»" }));
        proxy.setColumnFilter(Volume, leaf(Volume, Operator::Less, { "100" }));
        // The volume condition is added to the name's: 1000.25 is not below 100, which leaves 9.5.
        QCOMPARE(shownNames(proxy), QStringList({ "СООО «Продимпорт»" }));
        QCOMPARE(proxy.words(), QStringLiteral("Наименование содержит 'ооо' и Объем меньше 100"));
        // Typing again replaces the column's conditions, leaving the others.
        proxy.setColumnText(Name, QString());
        // Empty text removes the name condition. The volumes 9.5 and 12 are below 100, and the
        // Null row stays out because a blank is not less than 100.
        QCOMPARE(shownNames(proxy), QStringList({ "СООО «Продимпорт»", "ЧТУП «Агроторг»" }));
        QCOMPARE(*proxy.columnFilter(Volume), leaf(Volume, Operator::Less, { "100" }));
        QVERIFY(!proxy.columnFilter(Name));

        // Null cells are blank.
        proxy.setFilter(FilterNode::group(GroupKind::And, { leaf(Date, Operator::Blank) }));
        // The Null row appears here only because setFilter replaces the earlier conditions: under
        // "Объем меньше 100" it would fail.
        QCOMPARE(shownNames(proxy), QStringList({ "ЧТУП «Агроторг»", "" }));

        // A builder's tree of two groups.
        proxy.setFilter(FilterNode::group(GroupKind::Or,
            { FilterNode::group(GroupKind::And,
                  { leaf(Name, Operator::BeginsWith, { "ооо" }),
                      leaf(Date, Operator::Less, { "01.02.2026" }) }),
                FilterNode::group(GroupKind::NotOr,
                    { leaf(Volume, Operator::Greater, { "10" }), leaf(Name, Operator::Blank) }) }));
        // The first row passes by the first group. The second passes by the other one: 9.5 is not
        // above 10 and its name is filled. The third fails both, as 12 is above 10, and the Null
        // row fails on its blank name.
        QCOMPARE(shownNames(proxy), QStringList({ "ООО «Ромашка»", "СООО «Продимпорт»" }));
        QCOMPARE(proxy.words(),
            QStringLiteral(
                "(Наименование начинается с 'ооо' и Дата меньше 01.02.2026) или нет (Объем больше 10 "
                "или Наименование пусто)"));
        // A column's condition joins a tree of another kind by "И".
        proxy.setColumnText(Name, QStringLiteral("сооо"));
        // Joined by "ИЛИ" instead, the first row would remain, since it already passes the tree.
        QCOMPARE(shownNames(proxy), QStringList({ "СООО «Продимпорт»" }));

        // The values come from the whole source list, though one row is shown at this point. They
        // are sorted by value and not as text, so 9.5 precedes 12, and blanks are left out.
        QCOMPARE(proxy.distinctValues(Volume), QStringList({ "9,5", "12", "1 000,25" }));
        QCOMPARE(proxy.distinctValues(Date), QStringList({ "15.01.2026", "01.02.2026" }));
    }

    void fileWrittenAndReadBack()
    {
        // Chosen to cover a quote and a backslash that need escaping, a % that does not, a nested
        // group, and operators with no value, two values and a list.
        const FilterNode root = FilterNode::group(GroupKind::And,
            { leaf(Name, Operator::Contains, { "\"Ромашка\" \\ %" }),
                FilterNode::group(GroupKind::NotOr,
                    { leaf(Volume, Operator::Between, { "1,5", "1 000" }), leaf(Date, Operator::Past),
                        leaf(Name, Operator::In, { "а", "б" }) }) });
        const QByteArray bytes = writeFilterFile(root, kColumns);
        // The file uses column keys rather than headings, and numbers in a form of their own:
        // "1,5" is written as 1.5 and "1 000" as 1000. A change in this text affects files already
        // saved.
        QCOMPARE(QString::fromUtf8(bytes),
            QStringLiteral("HARVELLA-FILTER 1\n"
                           "group and\n"
                           "  condition NAME contains \"\\\"Ромашка\\\" \\\\ %\"\n"
                           "  group notor\n"
                           "    condition VOLUME between \"1.5\" \"1000\"\n"
                           "    condition DATE_REG past\n"
                           "    condition NAME in \"а\" \"б\"\n"
                           "  end\n"
                           "end\n"));
        QCOMPARE(readFilterFile(bytes, kColumns), root);
        // Lines may end in CR LF.
        QCOMPARE(readFilterFile(QByteArray(bytes).replace("\n", "\r\n"), kColumns), root);
    }

    void fileRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray head = "HARVELLA-FILTER 1\n";
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Файл не является файлом фильтра.");
        // The length is given because the data contains zero bytes; without it the array would end
        // at the first of them.
        QTest::newRow("a workbook") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8)
                                    << QStringLiteral("Файл не является файлом фильтра.");
        // The rest of the file is well formed, so the version alone must cause the refusal, with a
        // message of its own.
        QTest::newRow("a later version")
            << QByteArray("HARVELLA-FILTER 2\ngroup and\nend\n")
            << QStringLiteral("Файл фильтра записан в неизвестной версии формата.");
        QTest::newRow("oversized") << head + "group and\n" + QByteArray(kMaxFilterFileSize, ' ') + "\nend\n"
                                   << QStringLiteral("Файл фильтра слишком велик.");
        QTest::newRow("no group") << head << kMalformed.arg(2);
        // The file has three lines, and the missing "end" is reported at the line where it was
        // expected, the fourth.
        QTest::newRow("no end") << head + "group and\n  condition NAME blank\n" << kMalformed.arg(4);
        QTest::newRow("after the end") << head + "group and\nend\ncondition NAME blank\n"
                                       << kMalformed.arg(4);
        QTest::newRow("unknown kind") << head + "group xor\nend\n" << kMalformed.arg(2);
        QTest::newRow("unknown operator") << head + "group and\ncondition NAME like \"a\"\nend\n"
                                          << kMalformed.arg(3);
        // "contains" is a known operator, but it does not apply to a number column.
        QTest::newRow("operator not of the type")
            << head + "group and\ncondition VOLUME contains \"1\"\nend\n"
            << kMalformed.arg(3);
        QTest::newRow("too few values") << head + "group and\ncondition VOLUME between \"1\"\nend\n"
                                        << kMalformed.arg(3);
        QTest::newRow("a value for blank") << head + "group and\ncondition NAME blank \"1\"\nend\n"
                                           << kMalformed.arg(3);
        // The decimal comma belongs to the shown form; the file takes a point, as written in the
        // test above. The date row below is likewise refused in its shown form.
        QTest::newRow("not a number") << head + "group and\ncondition VOLUME equal \"1,5\"\nend\n"
                                      << kMalformed.arg(3);
        QTest::newRow("not a date") << head + "group and\ncondition DATE_REG equal \"31.12.2026\"\nend\n"
                                    << kMalformed.arg(3);
        QTest::newRow("unclosed quote") << head + "group and\ncondition NAME equal \"a\nend\n"
                                        << kMalformed.arg(3);
        // The file holds a backslash followed by the letter n here, not a line break, and this
        // escape is refused.
        QTest::newRow("bad escape") << head + "group and\ncondition NAME equal \"a\\n\"\nend\n"
                                    << kMalformed.arg(3);
        QTest::newRow("control character") << head + "group and\ncondition NAME equal \"a\tb\"\nend\n"
                                           << kMalformed.arg(3);
        // "ID" is the heading of the fourth column, whose key is empty. Headings are not accepted
        // in place of keys, and the message speaks of another list rather than a damaged line.
        QTest::newRow("a column without a key")
            << head + "group and\ncondition ID blank\nend\n"
            << QStringLiteral("Фильтр в файле составлен для другого списка.");
        QTest::newRow("another list's column")
            << head + "group and\ncondition CLIENT_NAME blank\nend\n"
            << QStringLiteral("Фильтр в файле составлен для другого списка.");
        QTest::newRow("not UTF-8") << head + "group and\ncondition NAME equal \"\xC0\xE1\"\nend\n"
                                   << QStringLiteral("Файл фильтра повреждён: он не в кодировке UTF-8.");
        // The loop runs to kMaxDepth inclusive, which opens one group more than the limit.
        QByteArray deep = head;
        for (int depth = 0; depth <= kMaxDepth; ++depth)
            deep += "group or\n";
        // As many "end" lines as groups, so that the depth is the only fault.
        for (int depth = 0; depth <= kMaxDepth; ++depth)
            deep += "end\n";
        QTest::newRow("too deep") << deep << QStringLiteral("Файл фильтра слишком велик.");
        QByteArray many = head + "group or\n";
        // Inclusive again: kMaxConditions + 1 conditions in a single group. The limits on file
        // size, depth and number of conditions share one message.
        for (int c = 0; c <= kMaxConditions; ++c)
            many += "condition NAME blank\n";
        QTest::newRow("too many conditions") << many + "end\n"
                                             << QStringLiteral("Файл фильтра слишком велик.");
        // One character over the limit. Unlike the limits above, this is reported as a fault of
        // the line.
        QTest::newRow("too long a value") << head + "group and\ncondition NAME equal \""
                + QByteArray(kMaxValueLength + 1, 'a')
                + "\"\nend\n" << kMalformed.arg(3);
    }

    void fileRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            // The returned tree is ignored, since a correct refusal throws before there is one. An
            // exception of another type is not caught here and does not count as a refusal.
            readFilterFile(bytes, kColumns);
            QFAIL("the file was read");
        } catch (const FilterFileError& error) {
            QCOMPARE(error.message(), message);
        }
    }
};

// The test class is declared in this source and uses Q_OBJECT, so its moc file has to be included
// after it, as below.
QTEST_MAIN(TestRowFilter)
#include "tst_rowfilter.moc"

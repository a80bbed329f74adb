/*
 * Turns the rows of the bid template into a list of column descriptions and refuses a template
 * that does not hold together. Rows may come in any order: readUniTemplate() reads each with
 * readRow() and puts it into the slot of its field number. References between columns are checked
 * once the list is complete, because a row may point to a later one. Faults throw UniTemplateError
 * with a message built by refusal(), while repeated names are only logged.
 */
#include "bidloader/entryform/UniTemplateReader.h"

#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

namespace {

Q_LOGGING_CATEGORY(lcTemplate, "harvella.bidloader.template")

QString refusal(const QString& reason)
{
    return QStringLiteral("Шаблон заявки не может быть использован: %1").arg(reason);
}

// An integer field: numbers as they are, texts read as integers; nothing for Null or other text.
std::optional<int> intField(const dataset::ClientDataSet& rows, const char16_t* name)
{
    const int field = rows.fieldIndex(QStringView(name));
    // A field the dataset lacks is treated like Null, so the caller's default applies.
    if (field < 0)
        return std::nullopt;
    const QVariant value = rows.value(field);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        const auto number = platform::FormatSettings::textToInt(text);
        // A text that is not blank must be an integer that fits an int: " 12 " gives 12, while
        // "abc" refuses the whole template and names the field. A value of another type that does
        // not convert gives nothing instead.
        if (!number || *number < INT_MIN || *number > INT_MAX)
            throw UniTemplateError(refusal(QStringLiteral("поле \"%1\" содержит \"%2\" вместо числа")
                                               .arg(QString::fromUtf16(name), text)));
        return int(*number);
    }
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

QString textField(const dataset::ClientDataSet& rows, const char16_t* name)
{
    const int field = rows.fieldIndex(QStringView(name));
    return field < 0 ? QString() : platform::FormatSettings::global().valueToText(rows.value(field));
}

// Leaves column.index to the caller, which knows the checked field number. Missing numbers fall
// back to 0, so a row without "visibility" is hidden and one without "readonly" can be edited.
UniColumnSpec readRow(const dataset::ClientDataSet& rows)
{
    UniColumnSpec column;
    column.name = textField(rows, u"name").trimmed();
    column.caption = textField(rows, u"name_header");
    if (column.caption.isEmpty())
        column.caption = column.name;
    // Only 1 shows the column, whereas any number but 0 makes it read-only.
    column.visible = intField(rows, u"visibility").value_or(0) == 1;
    column.width = intField(rows, u"FIELD_WIDTH");
    column.kind = editorKindOf(intField(rows, u"editor_type").value_or(0));
    column.readOnly = intField(rows, u"readonly").value_or(0) != 0;
    // A negative length becomes 0, which the text editor takes as no limit.
    column.maxLength = std::max(0, intField(rows, u"txt_edit_length").value_or(0));
    column.editMask = textField(rows, u"edit_mask");
    TMyRecord& record = column.record;
    record.DictNumber = intField(rows, u"id_dict_number").value_or(0);
    record.FieldDeps = intField(rows, u"field_deps").value_or(0);
    record.DoNotCopy = intField(rows, u"not_copy").value_or(0);
    record.ColumnIndx = intField(rows, u"id").value_or(0);
    record.CountWhenCollapsing = textField(rows, u"count_when_collapsing");
    record.GetPrecision = textField(rows, u"get_precision");
    record.SetMaskEdit = column.editMask;
    return column;
}

// Needs the full list, with each column's index set, since the references are 1-based numbers
// compared with its size.
void checkReferences(const QList<UniColumnSpec>& columns)
{
    const int count = int(columns.size());
    for (const UniColumnSpec& column : columns) {
        const int master = column.record.FieldDeps;
        // 0 stands for no master. In a template of 10 columns, the column at index 3 may name 0 to
        // 10 except 4, which is itself.
        if (master < 0 || master > count || master == column.index + 1)
            throw UniTemplateError(
                refusal(QStringLiteral("столбец \"%1\" зависит от несуществующего столбца %2")
                            .arg(column.name)
                            .arg(master)));
        const QString& rule = column.record.CountWhenCollapsing;
        // Only a rule with a star refers to a column; others pass unchecked. In "12*" the weight
        // is column 12, which must exist.
        if (rule.contains(QLatin1Char('*'))) {
            const auto weight = collapseWeightColumn(rule);
            if (!weight || *weight < 1 || *weight > count)
                throw UniTemplateError(refusal(
                    QStringLiteral("правило итога \"%1\" столбца \"%2\" неверно").arg(rule, column.name)));
        }
    }
}

// Names are looked up without regard to case, and the first column of a name is the one found; a
// later column of the same name is built all the same, but no rule reaches it by its name.
void warnOfRepeatedNames(const QList<UniColumnSpec>& columns)
{
    // Maps each case-folded name to the index of its first column. Later repeats do not replace
    // it, so a third column of a name is also reported against the first.
    QHash<QString, int> first;
    for (const UniColumnSpec& column : columns) {
        const QString key = column.name.toCaseFolded();
        const auto found = first.constFind(key);
        if (found == first.cend()) {
            first.insert(key, column.index);
            continue;
        }
        qCWarning(lcTemplate).nospace().noquote()
            << "template field " << column.index + 1 << " \"" << column.name
            << "\" repeats the name of field " << *found + 1 << " \"" << columns.at(*found).name
            << "\"; the first is used";
    }
}

} // namespace

std::optional<int> collapseWeightColumn(const QString& countWhenCollapsing)
{
    const qsizetype star = countWhenCollapsing.indexOf(QLatin1Char('*'));
    if (star < 0)
        return std::nullopt;
    bool ok = false;
    // "7*" and " 7 *" give 7, and what follows the star is ignored. "*" alone gives nothing. The
    // range is not tested here, so "0*" gives 0 and checkReferences() refuses it.
    const int number = countWhenCollapsing.left(star).trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

QList<UniColumnSpec> readUniTemplate(dataset::ClientDataSet& rows)
{
    // One slot per row. Numbers within 1 to n that do not repeat must fill all n slots, so the two
    // checks in the loop also rule out gaps.
    QList<std::optional<UniColumnSpec>> placed(rows.recordCount());
    QSet<QString> names;
    // Moves the dataset's own cursor and leaves it past the last row.
    for (rows.first(); !rows.eof(); rows.next()) {
        const auto number = intField(rows, u"field_number");
        // A gap shows up as a number above the row count: with three rows numbered 1, 2 and 4, the
        // 4 is refused.
        if (!number || *number < 1 || *number > placed.size())
            throw UniTemplateError(refusal(QStringLiteral("номера полей идут с пропуском")));
        UniColumnSpec column = readRow(rows);
        column.index = *number - 1;
        if (placed[column.index])
            throw UniTemplateError(refusal(QStringLiteral("номер поля %1 повторяется").arg(*number)));
        if (column.name.isEmpty())
            throw UniTemplateError(refusal(QStringLiteral("у поля %1 нет имени").arg(*number)));
        // Must come before the move below, which leaves column.name without a dependable value.
        names.insert(column.name.toCaseFolded());
        placed[column.index] = std::move(column);
    }
    // An empty template is refused here too, as it has no names at all.
    if (!names.contains(QStringLiteral("check")))
        throw UniTemplateError(refusal(QStringLiteral("нет столбца \"CHECK\"")));

    QList<UniColumnSpec> columns;
    columns.reserve(placed.size());
    for (auto& column : placed)
        columns.append(std::move(*column)); // every slot is filled: n distinct numbers in 1..n
    checkReferences(columns);
    warnOfRepeatedNames(columns);
    return columns;
}

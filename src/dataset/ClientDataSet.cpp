/*
 * Keeps every record in one store, m_rows, with two indexes over it: m_visible, the store
 * positions a filter lets through, and m_keyRows, from key to store position. Callers give row
 * numbers, which storeIndex turns into store positions, so code that adds, removes or rewrites a
 * record must bring both indexes along. Edits gather in m_buffer and reach the store only through
 * post, which checkBrowseMode runs before moves, new edits, filtering and locate. New contents
 * arrive through resetRows, which validates them before it touches any state.
 */
#include "dataset/ClientDataSet.h"

#include "dataset/DataSetError.h"
#include "dataset/RemoteServer.h"
#include "platform/FormatSettings.h"

#include <algorithm>

namespace dataset {
namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a == b;
}

// The value of a filter expression: a quoted string with '' for a quote, or the bare text.
QString filterOperand(QStringView text)
{
    if (text.size() < 2 || !text.startsWith(u'\'') || !text.endsWith(u'\''))
        return text.toString();
    const QStringView inner = text.mid(1, text.size() - 2);
    QString value;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\'') {
            // Inside the quotes a quote must be doubled: for 'it''s' the loop meets one at index
            // 2, skips to index 3 and appends a single quote, giving it's.
            if (i + 1 >= inner.size() || inner[i + 1] != u'\'')
                throw DataSetError(QStringLiteral("Unpaired quote in filter value %1").arg(text));
            ++i;
        }
        value += inner[i];
    }
    return value;
}

// Field names to their indexes, case-folded: names differing only in case are one name.
QHash<QString, int> indexFields(const QList<FieldDef>& fields)
{
    QHash<QString, int> index;
    for (int i = 0; i < fields.size(); ++i) {
        const QString key = fields[i].name.toCaseFolded();
        if (fields[i].name.isEmpty() || index.contains(key))
            throw DataSetError(QStringLiteral("Empty or duplicate field name \"%1\"").arg(fields[i].name));
        index.insert(key, i);
    }
    return index;
}

// No key comes back for a dataset without a key field (-1) or for a Null value, so callers treat
// both as nothing to index.
std::optional<qint64> keyIn(const Record& record, int keyField)
{
    if (keyField < 0 || !record[keyField].isValid())
        return std::nullopt;
    return record[keyField].toLongLong();
}

DataSetError keyViolation(const QString& keyField, qint64 key)
{
    return DataSetError(
        QStringLiteral("Key violation: more than one record has %1 %2").arg(keyField).arg(key));
}

// Each record's key to its index in the store; a key held twice raises DataSetError.
QHash<qint64, int> indexKeys(const QList<Record>& rows, int keyField, const QString& keyName)
{
    QHash<qint64, int> keys;
    if (keyField < 0)
        return keys;
    keys.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        if (const std::optional<qint64> key = keyIn(rows[i], keyField)) {
            if (keys.contains(*key))
                throw keyViolation(keyName, *key);
            keys.insert(*key, i);
        }
    }
    return keys;
}

} // namespace

ClientDataSet::ClientDataSet(QObject* parent)
    : QObject(parent)
{
}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::addFieldDef(const QString& name, DataType type, int size)
{
    m_fieldDefs.append(FieldDef { name, type, size });
}

void ClientDataSet::createDataSet()
{
    resetRows(m_fieldDefs, {});
}

void ClientDataSet::open()
{
    if (!m_remoteServer || m_providerName.isEmpty())
        throw DataSetError(QStringLiteral("Dataset has no provider to open"));
    // Closing before the request is what leaves the dataset closed if getRecords throws; a pending
    // edit is dropped here, not posted.
    close();
    ProviderRecords records = m_remoteServer->getRecords(m_providerName, m_params);
    setData(records.fields, std::move(records.rows));
}

void ClientDataSet::execute()
{
    if (!m_remoteServer || m_providerName.isEmpty())
        throw DataSetError(QStringLiteral("Dataset has no provider to execute"));
    m_remoteServer->execute(m_providerName, m_params);
}

void ClientDataSet::setData(const QList<FieldDef>& fields, QList<Record> rows)
{
    // Rows are read elsewhere by field index without a length check, so a record of the wrong
    // length must be refused before it enters the store.
    for (const Record& row : rows) {
        if (row.size() != fields.size())
            throw DataSetError(
                QStringLiteral("A record has %1 values for %2 fields").arg(row.size()).arg(fields.size()));
    }
    resetRows(fields, std::move(rows));
}

void ClientDataSet::assignData(const ClientDataSet& source)
{
    source.requireActive();
    resetRows(source.m_fields, source.m_rows);
}

// The key field name survives, as do the field definitions and provider settings, so a later reset
// can index the same key again. The signals go out even if the dataset was already closed.
void ClientDataSet::close()
{
    emit aboutToReset();
    m_state = State::Inactive;
    m_fields.clear();
    m_fieldIndex.clear();
    m_rows.clear();
    m_buffer.clear();
    m_filterText.clear();
    m_filterField = -1;
    m_filterValue.clear();
    m_visible.clear();
    m_keyField = -1;
    m_keyRows.clear();
    m_current = -1;
    m_eof = m_bof = true;
    emit reset();
    emit currentChanged(m_current);
}

void ClientDataSet::resetRows(const QList<FieldDef>& fields, QList<Record> rows)
{
    // Indexing can throw, so it works on locals before the first signal: a duplicate key or field
    // name leaves the dataset as it was, with no aboutToReset sent.
    QHash<QString, int> index = indexFields(fields);
    const int keyField = keyFieldOf(fields, index);
    QHash<qint64, int> keys = indexKeys(rows, keyField, m_keyFieldName);
    emit aboutToReset();
    m_fields = fields;
    m_fieldIndex = std::move(index);
    m_rows = std::move(rows);
    m_buffer.clear();
    m_state = State::Browse;
    // A filter on a field that is gone would no longer mean anything.
    if (m_filterField >= 0) {
        m_filterText.clear();
        m_filterField = -1;
        m_filterValue.clear();
    }
    m_visible.clear();
    m_keyField = keyField;
    m_keyRows = std::move(keys);
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emit reset();
    emit currentChanged(m_current);
}

int ClientDataSet::fieldIndex(QStringView name) const
{
    return m_fieldIndex.value(name.toString().toCaseFolded(), -1);
}

int ClientDataSet::fieldNo(QStringView name) const
{
    requireActive();
    const int index = fieldIndex(name);
    if (index < 0)
        throw DataSetError(QStringLiteral("Field \"%1\" not found").arg(name));
    return index;
}

void ClientDataSet::requireActive() const
{
    if (m_state == State::Inactive)
        throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

int ClientDataSet::recordCount() const
{
    return m_filterField >= 0 ? int(m_visible.size()) : int(m_rows.size());
}

// Precondition: row lies within recordCount. With m_visible {1, 4}, row 1 is store position 4;
// unfiltered, the two numbers are equal.
int ClientDataSet::storeIndex(int row) const
{
    return m_filterField >= 0 ? m_visible[size_t(row)] : row;
}

// A failed post throws out of here, so the caller's move or new edit does not happen and the
// buffer stays open for correction.
void ClientDataSet::checkBrowseMode()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void ClientDataSet::moveTo(int row)
{
    checkBrowseMode();
    const int count = recordCount();
    m_bof = m_eof = false;
    if (count == 0) {
        row = -1;
        m_bof = m_eof = true;
    }
    if (row != m_current) {
        m_current = row;
        emit currentChanged(m_current);
    }
}

void ClientDataSet::first()
{
    checkBrowseMode(); // a pending post may change the rows
    moveTo(isEmpty() ? -1 : 0);
    m_bof = true;
}

void ClientDataSet::last()
{
    // The argument below is evaluated before moveTo can post, so the post has to happen here for a
    // newly appended record to be counted.
    checkBrowseMode();
    moveTo(recordCount() - 1);
    m_eof = true;
}

void ClientDataSet::next()
{
    checkBrowseMode();
    // Past the last row the position stays and only the mark changes, so a loop until eof still
    // handles the last record. On an empty dataset m_current is -1, and -1 + 1 >= 0 holds too.
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    moveTo(m_current + 1);
}

void ClientDataSet::prior()
{
    checkBrowseMode();
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_current - 1);
}

void ClientDataSet::setCurrentRow(int row)
{
    checkBrowseMode();
    if (row < 0 || row >= recordCount())
        throw DataSetError(QStringLiteral("Row %1 out of range").arg(row));
    moveTo(row);
}

QVariant ClientDataSet::value(int field) const
{
    requireActive();
    if (field < 0 || field >= m_fields.size())
        throw DataSetError(QStringLiteral("Field index %1 out of range").arg(field));
    // While appending, m_current still names the old row, so the buffer has to be consulted first.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer[field];
    return m_current < 0 ? QVariant() : m_rows[storeIndex(m_current)][field];
}

QVariant ClientDataSet::valueAt(int row, int field) const
{
    requireActive();
    if (row < 0 || row >= recordCount() || field < 0 || field >= m_fields.size())
        throw DataSetError(QStringLiteral("Cell %1, %2 out of range").arg(row).arg(field));
    return m_rows[storeIndex(row)][field];
}

void ClientDataSet::setValue(int field, const QVariant& value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DataSetError(QStringLiteral("Dataset not in edit or insert mode"));
    if (field < 0 || field >= m_fields.size())
        throw DataSetError(QStringLiteral("Field index %1 out of range").arg(field));
    const FieldDef& def = m_fields[field];
    m_buffer[field] = convertValue(value, def.type, QStringLiteral("field \"%1\"").arg(def.name));
}

void ClientDataSet::append()
{
    checkBrowseMode();
    // One Null per field. m_current does not move, so cancel returns to the row that was current
    // before.
    m_buffer = Record(m_fields.size());
    m_state = State::Insert;
}

void ClientDataSet::edit()
{
    checkBrowseMode();
    if (m_current < 0) {
        append();
        return;
    }
    m_buffer = m_rows[storeIndex(m_current)];
    m_state = State::Edit;
}

void ClientDataSet::leaveEditState()
{
    m_buffer.clear();
    m_state = State::Browse;
}

void ClientDataSet::post()
{
    requireActive();
    if (m_state == State::Insert)
        postInsert();
    else if (m_state == State::Edit)
        postEdit();
}

void ClientDataSet::postInsert()
{
    // Checked before anything changes, so a key violation leaves the state at Insert with the
    // buffer intact. No record has position -1, so any holder of the key conflicts.
    requireFreeKey(m_buffer, -1);
    if (const std::optional<qint64> key = keyOf(m_buffer))
        m_keyRows.insert(*key, int(m_rows.size()));
    const bool visible = m_filterField < 0 || passesFilter(m_buffer);
    const int row = recordCount();
    if (visible)
        emit aboutToInsertRow(row);
    m_rows.append(m_buffer);
    if (visible && m_filterField >= 0)
        m_visible.push_back(int(m_rows.size() - 1));
    leaveEditState();
    if (visible) {
        emit rowInserted(row);
        m_bof = m_eof = false;
        m_current = row;
    } else {
        // The record is stored but hidden by the filter, so the last visible row becomes current,
        // or -1 with both marks set when there is none.
        m_current = recordCount() - 1;
        m_eof = m_bof = m_current < 0;
    }
    emit currentChanged(m_current);
}

void ClientDataSet::postEdit()
{
    const int row = m_current;
    const int index = storeIndex(row);
    requireFreeKey(m_buffer, index);
    // forgetKey reads the old key from the store, so it must run before the record is overwritten.
    // Changing key 5 to 7 at position 2 removes 5 and then maps 7 to 2.
    forgetKey(index);
    if (const std::optional<qint64> key = keyOf(m_buffer))
        m_keyRows.insert(*key, index);
    m_rows[index] = m_buffer;
    const bool visible = m_filterField < 0 || passesFilter(m_buffer);
    leaveEditState();
    if (visible) {
        emit rowChanged(row);
        return;
    }
    // Only a filter can bring control here, so m_visible is in use. The record stays in the store
    // and in m_keyRows; it just loses its row.
    emit aboutToRemoveRow(row);
    m_visible.erase(m_visible.begin() + row);
    emit rowRemoved(row);
    m_current = std::min(row, recordCount() - 1);
    m_eof = m_bof = m_current < 0;
    emit currentChanged(m_current);
}

void ClientDataSet::cancel()
{
    requireActive();
    leaveEditState();
}

void ClientDataSet::deleteRecord()
{
    requireActive();
    if (m_state == State::Insert) {
        leaveEditState();
        return;
    }
    leaveEditState();
    if (m_current < 0)
        throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int row = m_current;
    const int index = storeIndex(row);
    emit aboutToRemoveRow(row);
    forgetKey(index);
    m_rows.removeAt(index);
    // The records after it move up; a record taken from the end moves none.
    if (index < m_rows.size()) {
        // Deleting position 1 of 4 turns positions 2 and 3 into 1 and 2. This visits every key, so
        // such a deletion costs time in proportion to the key count.
        for (int& keyed : m_keyRows) {
            if (keyed > index)
                --keyed;
        }
    }
    if (m_filterField >= 0) {
        // m_visible ascends, so only entries after the erased one point past the deleted record:
        // {0, 2, 5} without row 1 becomes {0, 5}, then {0, 4}.
        m_visible.erase(m_visible.begin() + row);
        for (auto it = m_visible.begin() + row; it != m_visible.end(); ++it)
            --*it;
    }
    emit rowRemoved(row);
    m_current = std::min(row, recordCount() - 1);
    m_eof = m_bof = m_current < 0;
    emit currentChanged(m_current);
}

void ClientDataSet::emptyDataSet()
{
    requireActive();
    emit aboutToReset();
    leaveEditState();
    m_rows.clear();
    m_visible.clear();
    m_keyRows.clear();
    m_current = -1;
    m_eof = m_bof = true;
    emit reset();
    emit currentChanged(m_current);
}

void ClientDataSet::setFilter(const QString& expression)
{
    checkBrowseMode();
    // The expression is parsed into locals, so a bad one raises while the old filter still stands.
    int field = -1;
    QVariant operand;
    if (!platform::trimBlanks(expression).isEmpty()) {
        const qsizetype equals = expression.indexOf(u'=');
        if (equals < 0)
            throw DataSetError(
                QStringLiteral("Filter \"%1\" is not of the form <field>=<value>").arg(expression));
        field = fieldNo(platform::trimBlanks(QStringView(expression).left(equals)));
        const FieldDef& def = m_fields[field];
        operand = convertValue(filterOperand(platform::trimBlanks(QStringView(expression).mid(equals + 1))),
            def.type, QStringLiteral("the filter on \"%1\"").arg(def.name));
    }
    emit aboutToReset();
    m_filterText = field >= 0 ? expression : QString();
    m_filterField = field;
    m_filterValue = operand;
    rebuildVisible();
    m_current = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    emit reset();
    emit currentChanged(m_current);
}

bool ClientDataSet::passesFilter(const Record& record) const
{
    const QVariant& value = record[m_filterField];
    return value.isValid() && sameValue(value, m_filterValue);
}

void ClientDataSet::rebuildVisible()
{
    m_visible.clear();
    if (m_filterField < 0)
        return;
    // Going through the store in order keeps m_visible ascending, which findKey's binary search
    // and deleteRecord rely on.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (passesFilter(m_rows[i]))
            m_visible.push_back(i);
    }
}

bool ClientDataSet::locate(QStringView fieldName, const QVariant& value)
{
    checkBrowseMode();
    const int field = fieldNo(fieldName);
    const FieldDef& def = m_fields[field];
    const QVariant wanted = convertValue(value, def.type, QStringLiteral("field \"%1\"").arg(def.name));
    const int count = recordCount();
    for (int row = 0; row < count; ++row) {
        if (sameValue(m_rows[storeIndex(row)][field], wanted)) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

void ClientDataSet::setKeyField(QStringView fieldName)
{
    checkBrowseMode();
    const int field = fieldNo(fieldName);
    if (m_fields[field].type != DataType::Integer)
        throw DataSetError(QStringLiteral("Key field \"%1\" is not an integer field").arg(fieldName));
    if (field == m_keyField)
        return;
    // Duplicates among the existing records throw before the former key field is replaced.
    m_keyRows = indexKeys(m_rows, field, m_fields[field].name);
    m_keyField = field;
    m_keyFieldName = m_fields[field].name;
}

// A missing field, or one that is no longer an integer, turns the index off without an error; the
// remembered name lets a later reset turn it on again.
int ClientDataSet::keyFieldOf(const QList<FieldDef>& fields, const QHash<QString, int>& index) const
{
    const int field = m_keyFieldName.isEmpty() ? -1 : index.value(m_keyFieldName.toCaseFolded(), -1);
    return field >= 0 && fields[field].type == DataType::Integer ? field : -1;
}

std::optional<qint64> ClientDataSet::keyOf(const Record& record) const
{
    return keyIn(record, m_keyField);
}

// An edited record passes its own position, so saving it with its key unchanged is no conflict.
void ClientDataSet::requireFreeKey(const Record& record, int storeIndex) const
{
    const std::optional<qint64> key = keyOf(record);
    if (!key)
        return;
    const auto held = m_keyRows.constFind(*key);
    if (held != m_keyRows.cend() && *held != storeIndex)
        throw keyViolation(m_keyFieldName, *key);
}

void ClientDataSet::forgetKey(int storeIndex)
{
    const std::optional<qint64> key = keyOf(m_rows[storeIndex]);
    if (key && m_keyRows.value(*key, -1) == storeIndex)
        m_keyRows.remove(*key);
}

// Answers from stored records alone: a key set in the buffer is not found until post.
int ClientDataSet::findKey(qint64 key) const
{
    requireActive();
    if (m_keyField < 0)
        throw DataSetError(QStringLiteral("Dataset has no key field"));
    const int index = m_keyRows.value(key, -1);
    if (index < 0 || m_filterField < 0)
        return index;
    // Filtered, a row is the record's place among the visible ones, which keep the store's order.
    const auto visible = std::lower_bound(m_visible.begin(), m_visible.end(), index);
    // lower_bound gives the first entry not below index, so equality must be checked: with {0, 2,
    // 5}, position 2 yields row 1, while position 3 lands on 5 and yields -1.
    return visible != m_visible.end() && *visible == index ? int(visible - m_visible.begin()) : -1;
}

} // namespace dataset

#pragma once

#include "dataset/FieldDef.h"
#include "dataset/Params.h"

#include <QHash>
#include <QObject>

#include <optional>
#include <vector>

namespace dataset {

class RemoteServer;

// An in-memory dataset: named fields, records of typed values with Null, a current record, editing
// through a record buffer (append or edit, then post or cancel), deletion, a filter and locate.
// Filled locally (createDataSet, then append) or from a provider of a remote server (open).
//
// Rows are numbered from 0 in the order the filter lets through; the current row is -1 when no row
// is visible. Moving to another row, and opening a new edit, first posts a pending edit.
//
// The signals describe every change so that a view can follow: a reset around changes of structure
// or of many rows, and single-row insertions, removals and changes.
class ClientDataSet : public QObject {
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // Structure used by createDataSet.
    void setFieldDefs(const QList<FieldDef>& defs) { m_fieldDefs = defs; }
    void addFieldDef(const QString& name, DataType type, int size = 0);
    const QList<FieldDef>& fieldDefs() const { return m_fieldDefs; }

    // Provider settings used by open and execute.
    void setRemoteServer(RemoteServer* server) { m_remoteServer = server; }
    RemoteServer* remoteServer() const { return m_remoteServer; }
    void setProviderName(const QString& name) { m_providerName = name; }
    const QString& providerName() const { return m_providerName; }
    Params& params() { return m_params; }
    const Params& params() const { return m_params; }

    // Makes the dataset active and empty with the field definitions.
    void createDataSet();
    // Asks the provider for its records with the parameters; the rows replace the dataset's and the
    // output parameters take the returned values. Without a remote server or provider name it
    // raises DataSetError. A failed request leaves the dataset closed.
    void open();
    // Runs the provider for its output parameters only; the dataset's rows are untouched.
    void execute();
    // Makes the dataset active with the given fields and rows (the current row is the first).
    void setData(const QList<FieldDef>& fields, QList<Record> rows);
    // Takes the fields and every row of the other dataset (its filter does not apply).
    void assignData(const ClientDataSet& source);
    // Drops the fields, the rows and the filter.
    void close();

    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Fields of the active dataset.
    const QList<FieldDef>& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // The index of the field of that name (without regard to case), or -1.
    int fieldIndex(QStringView name) const;
    // The same, raising DataSetError for a missing field.
    int fieldNo(QStringView name) const;

    // Rows and the current row.
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int currentRow() const { return m_current; }
    // After next() on the last row, after prior() on the first, and on an empty dataset.
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void setCurrentRow(int row);

    // Values of the current row (the edit buffer while editing).
    QVariant value(QStringView fieldName) const { return value(fieldNo(fieldName)); }
    QVariant value(int field) const;
    bool isNull(QStringView fieldName) const { return !value(fieldName).isValid(); }
    // Values of any row without moving to it.
    QVariant valueAt(int row, int field) const;
    // Sets a value of the edit buffer, converted to the field's type (see convertValue). Only while
    // editing or appending.
    void setValue(QStringView fieldName, const QVariant& value) { setValue(fieldNo(fieldName), value); }
    void setValue(int field, const QVariant& value);

    // Editing.
    void append(); // a new empty record, added at the end when posted
    void edit(); // the current row (an empty dataset appends instead)
    void post();
    void cancel();
    // Deletes the current row (while appending, drops the new record).
    void deleteRecord();
    // Deletes every row, the filtered-out ones too.
    void emptyDataSet();

    // Filter "<field>=<value>": the value is a number, a date or a string in single quotes ('' inside
    // stands for one quote), compared with the field's values after conversion to its type; Null
    // never matches. An empty text removes the filter. The current row becomes the first visible.
    void setFilter(const QString& expression);
    const QString& filter() const { return m_filterText; }

    // Moves to the first visible row whose field equals the value (after conversion to the field's
    // type; Null finds Null). Returns false, without moving, when none does.
    bool locate(QStringView fieldName, const QVariant& value);

    // A unique index on an integer field, kept across resets while the fields have one of that
    // name: findKey finds a row by its key without going through the rows. Posting a record whose
    // key another record holds raises DataSetError and leaves the record in the edit buffer; a Null
    // key is not indexed.
    void setKeyField(QStringView fieldName);
    // The visible row whose key field holds `key`, or -1.
    int findKey(qint64 key) const;

signals:
    void aboutToReset();
    void reset();
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);

private:
    void requireActive() const;
    void checkBrowseMode();
    void resetRows(const QList<FieldDef>& fields, QList<Record> rows);
    void rebuildVisible();
    bool passesFilter(const Record& record) const;
    int storeIndex(int row) const;
    void moveTo(int row);
    void leaveEditState();
    void postInsert();
    void postEdit();
    // The key field among those fields, or -1.
    int keyFieldOf(const QList<FieldDef>& fields, const QHash<QString, int>& index) const;
    // The key of a record, when the dataset has a key field and the record a key.
    std::optional<qint64> keyOf(const Record& record) const;
    void requireFreeKey(const Record& record, int storeIndex) const;
    void forgetKey(int storeIndex);

    QList<FieldDef> m_fieldDefs;
    RemoteServer* m_remoteServer = nullptr;
    QString m_providerName;
    Params m_params;

    State m_state = State::Inactive;
    QList<FieldDef> m_fields;
    QHash<QString, int> m_fieldIndex; // case-folded name to index
    QList<Record> m_rows; // every record, in order
    Record m_buffer; // the record being edited or appended

    QString m_filterText;
    int m_filterField = -1; // -1: no filter
    QVariant m_filterValue;
    std::vector<int> m_visible; // store indexes of the visible rows, only while filtered

    QString m_keyFieldName;
    int m_keyField = -1;
    QHash<qint64, int> m_keyRows; // key to store index

    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
};

} // namespace dataset

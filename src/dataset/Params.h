#pragma once

#include "dataset/DataType.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace dataset {

enum class ParamDirection { Input, Output };

// One provider parameter: name, type, direction and value (Null until set).
struct Param {
    QString name;
    DataType type = DataType::String;
    ParamDirection direction = ParamDirection::Input;
    QVariant value;
};

// The parameters of a provider, in the order they were created. Names are matched without regard to
// case; a name is created once.
class Params {
public:
    void clear() { m_items.clear(); }
    // Adds a parameter at the end; a name already present raises DataSetError.
    Param& create(const QString& name, DataType type, ParamDirection direction);

    qsizetype count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const Param& at(qsizetype index) const { return m_items.at(index); }
    Param& operator[](qsizetype index) { return m_items[index]; }
    QList<Param>::const_iterator begin() const { return m_items.begin(); }
    QList<Param>::const_iterator end() const { return m_items.end(); }

    // The parameter of that name, or nullptr.
    const Param* find(QStringView name) const;
    Param* find(QStringView name);
    // The parameter of that name; a missing one raises DataSetError.
    const Param& byName(QStringView name) const;
    Param& byName(QStringView name);

    // Sets the value, converted to the parameter's type (see convertValue).
    void setValue(QStringView name, const QVariant& value);
    void setValue(qsizetype index, const QVariant& value);
    QVariant value(QStringView name) const { return byName(name).value; }

private:
    QList<Param> m_items;
};

} // namespace dataset

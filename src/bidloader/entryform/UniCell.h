#pragma once

#include <QString>
#include <QVariant>

// One cell of the bid table. A cell that was never written, a cell set to Null and a cell with a
// value are three different things to the form's rules (a never-set finance source leaves the
// consignees button alone, a Null one hides it). Values are strings for most editor kinds, a bool
// for check boxes, a QDate for dates and a double where the price rules write numbers.
class UniCell {
public:
    enum class State { Unset, Null, Value };

    UniCell() = default;
    static UniCell null() { return UniCell(State::Null, {}); }
    // An invalid QVariant is Null.
    static UniCell of(const QVariant& value)
    {
        return value.isValid() ? UniCell(State::Value, value) : null();
    }

    State state() const { return m_state; }
    bool isUnset() const { return m_state == State::Unset; }
    bool isNull() const { return m_state == State::Null; }
    bool hasValue() const { return m_state == State::Value; }
    // Unset or Null: nothing there.
    bool isMissing() const { return m_state != State::Value; }
    // The value; an invalid QVariant for Unset and Null.
    const QVariant& value() const { return m_value; }
    // The value as text with the program's format settings; empty for Unset and Null.
    QString text() const;
    // Nothing there, or a value whose text is empty.
    bool isEmpty() const { return text().isEmpty(); }

    bool operator==(const UniCell& other) const
    {
        return m_state == other.m_state && m_value == other.m_value;
    }

private:
    UniCell(State state, QVariant value)
        : m_state(state)
        , m_value(std::move(value))
    {
    }

    State m_state = State::Unset;
    QVariant m_value;
};

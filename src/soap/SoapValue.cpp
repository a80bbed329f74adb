#include "soap/SoapValue.h"

#include "soap/SoapError.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace soap {

struct SoapValue::Data {
    Kind kind = Kind::Null;
    SoapType type;
    QString text;
    mutable QList<SoapValue> items; // made from `compact` on first use for a compact array
    QList<SoapMember> members;
    struct Compact {
        QStringList texts;
        SoapType scalarType; // of every item
    };
    std::unique_ptr<const Compact> compact;
    mutable bool itemsMade = true;
};

namespace {

const SoapValue& nullValue()
{
    static const SoapValue value;
    return value;
}

[[noreturn]] void notOfType(const QString& text, const char* type)
{
    throw SoapError(SoapError::Kind::Response,
        QStringLiteral("The response holds \"%1\" where %2 was expected")
            .arg(text.left(64), QLatin1String(type)));
}

} // namespace

SoapValue::SoapValue() = default;

SoapValue SoapValue::scalar(const QString& text, const SoapType& type)
{
    SoapValue value;
    value.m_data = std::make_shared<Data>(Data { Kind::Scalar, type, text, {}, {}, {}, true });
    return value;
}

SoapValue SoapValue::fromString(const QString& text)
{
    return scalar(text, SoapType::xsd(QStringLiteral("string")));
}

SoapValue SoapValue::fromInt(qint32 value)
{
    return scalar(QString::number(value), SoapType::xsd(QStringLiteral("int")));
}

SoapValue SoapValue::fromDouble(double value)
{
    QString text;
    if (std::isnan(value))
        text = QStringLiteral("NaN");
    else if (std::isinf(value))
        text = value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    else
        text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    return scalar(text, SoapType::xsd(QStringLiteral("double")));
}

SoapValue SoapValue::fromBool(bool value)
{
    return scalar(
        value ? QStringLiteral("true") : QStringLiteral("false"), SoapType::xsd(QStringLiteral("boolean")));
}

SoapValue SoapValue::fromStringList(const QStringList& items)
{
    QList<SoapValue> values;
    values.reserve(items.size());
    for (const QString& item : items)
        values.append(fromString(item));
    return array(values, SoapType::xsd(QStringLiteral("string")));
}

SoapValue SoapValue::array(const QList<SoapValue>& items, const SoapType& itemType)
{
    SoapValue value;
    value.m_data = std::make_shared<Data>(Data { Kind::Array, itemType, {}, items, {}, {}, true });
    return value;
}

SoapValue SoapValue::scalarArray(
    const QStringList& texts, const SoapType& scalarType, const SoapType& itemType)
{
    SoapValue value;
    value.m_data = std::make_shared<Data>(Data { Kind::Array, itemType, {}, {}, {},
        std::make_unique<const Data::Compact>(Data::Compact { texts, scalarType }), texts.isEmpty() });
    return value;
}

SoapValue SoapValue::object(const SoapType& type, const QList<SoapMember>& members)
{
    SoapValue value;
    value.m_data = std::make_shared<Data>(Data { Kind::Struct, type, {}, {}, members, {}, true });
    return value;
}

SoapValue::Kind SoapValue::kind() const
{
    return m_data ? m_data->kind : Kind::Null;
}

const SoapType& SoapValue::type() const
{
    static const SoapType none;
    return m_data ? m_data->type : none;
}

const QString& SoapValue::text() const
{
    static const QString none;
    return m_data ? m_data->text : none;
}

bool SoapValue::isCompactArray() const
{
    return m_data && m_data->compact;
}

const QList<SoapValue>& SoapValue::items() const
{
    static const QList<SoapValue> none;
    if (!m_data)
        return none;
    if (!m_data->itemsMade) {
        m_data->items.reserve(m_data->compact->texts.size());
        for (const QString& text : m_data->compact->texts)
            m_data->items.append(scalar(text, m_data->compact->scalarType));
        m_data->itemsMade = true;
    }
    return m_data->items;
}

const QList<SoapMember>& SoapValue::members() const
{
    static const QList<SoapMember> none;
    return m_data ? m_data->members : none;
}

const SoapValue& SoapValue::member(QStringView name) const
{
    for (const SoapMember& m : members()) {
        if (name.compare(m.name, Qt::CaseInsensitive) == 0)
            return m.value;
    }
    return nullValue();
}

QString SoapValue::toString() const
{
    switch (kind()) {
    case Kind::Null: return {};
    case Kind::Scalar: return text();
    case Kind::Array:
    case Kind::Struct: break;
    }
    throw SoapError(
        SoapError::Kind::Response, QStringLiteral("The response holds a structure where text was expected"));
}

qint32 SoapValue::toInt() const
{
    const QString value = toString().trimmed();
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const qint32 result = value.toInt(&ok);
    if (!ok)
        notOfType(value, "an integer");
    return result;
}

double SoapValue::toDouble() const
{
    const QString value = toString().trimmed();
    if (value.isEmpty())
        return 0;
    if (value == QLatin1String("INF"))
        return std::numeric_limits<double>::infinity();
    if (value == QLatin1String("-INF"))
        return -std::numeric_limits<double>::infinity();
    if (value == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (!ok || !std::isfinite(result))
        notOfType(value, "a number");
    return result;
}

bool SoapValue::toBool() const
{
    const QString value = toString().trimmed();
    if (value.isEmpty() || value == QLatin1String("false") || value == QLatin1String("0"))
        return false;
    if (value == QLatin1String("true") || value == QLatin1String("1"))
        return true;
    notOfType(value, "a Boolean");
}

QStringList SoapValue::toStringList() const
{
    if (kind() == Kind::Null || (kind() == Kind::Scalar && text().trimmed().isEmpty()))
        return {};
    QStringList result;
    if (kind() == Kind::Struct) {
        // Items written without an array type read as the members of a struct.
        for (const SoapMember& member : members())
            result.append(member.value.toString());
        return result;
    }
    if (kind() != Kind::Array)
        throw SoapError(
            SoapError::Kind::Response, QStringLiteral("The response holds no array where one was expected"));
    if (!m_data->itemsMade)
        return m_data->compact->texts;
    result.reserve(items().size());
    for (const SoapValue& item : items())
        result.append(item.toString());
    return result;
}

} // namespace soap

/*
 * Builds the XML of a data packet in one byte array: the field and parameter descriptions first,
 * then the rows. Values are checked as they are written, and the first one that cannot be carried
 * raises DataSetError, so a caller gets a complete packet or none. Fields must be written before
 * rows, because the field pass checks the names that the row pass uses as attribute names.
 */
#include "dataset/DataPacket.h"

#include "dataset/DataPacketValues.h"
#include "dataset/DataSetError.h"
#include "soap/XmlText.h"

namespace dataset {
namespace {

// Only the value is escaped. The name goes out as it stands, so it must be a literal or have
// passed checkName.
void appendAttribute(QByteArray& out, const char* name, QStringView value)
{
    // Escaping cannot help with characters that XML forbids outright, such as most control
    // characters, so they are refused.
    if (!soap::isXmlText(value))
        throw DataSetError(QStringLiteral("A value of \"%1\" holds characters that XML cannot carry")
                               .arg(QLatin1String(name)));
    out += ' ';
    out += name;
    out += "=\"";
    soap::appendEscapedAttribute(out, value);
    out += '"';
}

void checkName(const QString& name)
{
    if (!packet::isAttributeName(name))
        throw DataSetError(QStringLiteral("\"%1\" cannot be a name in a data packet").arg(name));
}

// The value must not be Null: an invalid variant has no wire text and would raise the error, so
// callers test isValid first.
QString wireValue(const QVariant& value, DataType type, const QString& name)
{
    if (const auto text = packet::valueText(value, type))
        return *text;
    throw DataSetError(QStringLiteral("The value of \"%1\" is not a %2 the data packet can carry")
                           .arg(name, dataTypeName(type)));
}

void writeFields(QByteArray& out, const QList<FieldDef>& fields)
{
    out += "<FIELDS>";
    for (const FieldDef& field : fields) {
        checkName(field.name);
        // A cursor has a type name but no value form, so it may describe a parameter but not a
        // column.
        if (field.type == DataType::Cursor)
            throw DataSetError(QStringLiteral("Field \"%1\" cannot be a cursor").arg(field.name));
        out += "<FIELD";
        appendAttribute(out, "attrname", field.name);
        appendAttribute(out, "fieldtype", packet::typeName(field.type));
        if (field.size > 0)
            appendAttribute(out, "WIDTH", QString::number(field.size));
        out += "/>";
    }
    out += "</FIELDS>";
}

void writeParams(QByteArray& out, const QList<Param>& params)
{
    out += "<PARAMS>";
    for (const Param& param : params) {
        checkName(param.name);
        out += "<PARAM";
        appendAttribute(out, "name", param.name);
        appendAttribute(out, "fieldtype", packet::typeName(param.type));
        appendAttribute(out, "direction", packet::directionName(param.direction));
        // Null is expressed by leaving the attribute out, while an empty string is written as
        // value="", which keeps the two apart.
        if (param.value.isValid())
            appendAttribute(out, "value", wireValue(param.value, param.type, param.name));
        out += "/>";
    }
    out += "</PARAMS>";
}

void writeRows(QByteArray& out, const QList<FieldDef>& fields, const QList<Record>& rows)
{
    // Attribute names are written as UTF-8 once, not once per row.
    QList<QByteArray> names;
    for (const FieldDef& field : fields)
        names.append(field.name.toUtf8());
    out += "<ROWDATA>";
    for (const Record& row : rows) {
        // Values are matched to fields by position alone, so the counts must agree before row[i]
        // is read below.
        if (row.size() != fields.size())
            throw DataSetError(
                QStringLiteral("A record has %1 values for %2 fields").arg(row.size()).arg(fields.size()));
        out += "<ROW";
        for (int i = 0; i < fields.size(); ++i) {
            // A Null field leaves no attribute, so a row of Nulls only is written as "<ROW/>".
            if (row[i].isValid())
                appendAttribute(out, names[i].constData(), wireValue(row[i], fields[i].type, fields[i].name));
        }
        out += "/>";
    }
    out += "</ROWDATA>";
}

} // namespace

QByteArray writeDataPacket(const DataPacket& packet)
{
    QByteArray out;
    out += "<DATAPACKET Version=\"2.0\"><METADATA>";
    writeFields(out, packet.fields);
    writeParams(out, packet.params);
    out += "</METADATA>";
    writeRows(out, packet.fields, packet.rows);
    out += "</DATAPACKET>";
    return out;
}

} // namespace dataset

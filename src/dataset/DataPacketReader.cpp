#include "dataset/DataPacket.h"

#include "dataset/DataPacketValues.h"
#include "dataset/DataSetError.h"

#include <QHash>
#include <QXmlStreamReader>

#include <initializer_list>
#include <optional>

namespace dataset {
namespace {

using Names = std::initializer_list<QStringView>;

class PacketReader {
public:
    explicit PacketReader(QByteArrayView xml)
        : m_xml(QByteArray::fromRawData(xml.data(), xml.size()))
    {
        m_reader.setNamespaceProcessing(false);
        m_reader.addData(m_xml);
    }

    DataPacket read();

private:
    [[noreturn]] void fail(const QString& reason) const;
    void nextToken();
    bool atStart(QStringView name) const;
    void checkAttributes(QStringView element, Names allowed) const;
    void expectStart(QStringView name, Names allowed);
    void expectEnd(QStringView name);
    std::optional<QString> optionalAttribute(QStringView name) const;
    QString attribute(QStringView name) const;
    QString readName(QHash<QString, int>& seen, qsizetype index, const char* kind) const;
    DataType readType(bool cursorAllowed) const;
    // The value of a text in its wire form; a text not of the type fails.
    std::optional<QVariant> parsed(QStringView text, DataType type, const QString& name) const;
    void appendValue(Record& record, QStringView text, const FieldDef& field, QString& previousText) const;
    void appendAttributes(Record& record, const QList<FieldDef>& fields, QList<QString>& previousText) const;

    void readFields(DataPacket& packet);
    void readParams(DataPacket& packet);
    void readRows(DataPacket& packet);
    int fieldOf(QStringView name, const QList<FieldDef>& fields, int hint) const;

    QByteArray m_xml;
    QXmlStreamReader m_reader;
    QHash<QString, int> m_fieldIndex; // case-folded name to index
};

void PacketReader::fail(const QString& reason) const
{
    throw DataSetError(QStringLiteral("Malformed data packet at line %1, column %2: %3")
                           .arg(m_reader.lineNumber())
                           .arg(m_reader.columnNumber())
                           .arg(reason));
}

// The next element, end of element or end of document; white space, comments and the XML
// declaration are passed over, anything else is an error.
void PacketReader::nextToken()
{
    for (;;) {
        switch (m_reader.readNext()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::Comment: continue;
        case QXmlStreamReader::Characters:
            if (m_reader.isWhitespace())
                continue;
            fail(QStringLiteral("text where an element was expected"));
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::EndDocument: return;
        case QXmlStreamReader::Invalid: fail(m_reader.errorString());
        case QXmlStreamReader::DTD: fail(QStringLiteral("a document type declaration is not allowed"));
        default: fail(QStringLiteral("unexpected %1").arg(m_reader.tokenString()));
        }
    }
}

bool PacketReader::atStart(QStringView name) const
{
    return m_reader.isStartElement() && m_reader.qualifiedName() == name;
}

void PacketReader::checkAttributes(QStringView element, Names allowed) const
{
    for (const QXmlStreamAttribute& attribute : m_reader.attributes()) {
        bool known = false;
        for (QStringView name : allowed)
            known = known || attribute.qualifiedName() == name;
        if (!known)
            fail(QStringLiteral("unknown attribute %1 of %2").arg(attribute.qualifiedName(), element));
    }
}

void PacketReader::expectStart(QStringView name, Names allowed)
{
    nextToken();
    if (!atStart(name))
        fail(QStringLiteral("expected the element %1").arg(name));
    checkAttributes(name, allowed);
}

void PacketReader::expectEnd(QStringView name)
{
    nextToken();
    if (!m_reader.isEndElement())
        fail(QStringLiteral("expected the end of %1").arg(name));
}

std::optional<QString> PacketReader::optionalAttribute(QStringView name) const
{
    for (const QXmlStreamAttribute& candidate : m_reader.attributes()) {
        if (candidate.qualifiedName() == name)
            return candidate.value().toString();
    }
    return std::nullopt;
}

QString PacketReader::attribute(QStringView name) const
{
    auto value = optionalAttribute(name);
    if (!value)
        fail(QStringLiteral("missing attribute %1").arg(name));
    return *std::move(value);
}

QString PacketReader::readName(QHash<QString, int>& seen, qsizetype index, const char* kind) const
{
    const QString name = attribute(kind == QLatin1String("field") ? u"attrname" : u"name");
    if (!packet::isAttributeName(name))
        fail(QStringLiteral("\"%1\" is not a valid %2 name").arg(name, QLatin1String(kind)));
    const QString key = name.toCaseFolded();
    if (seen.contains(key))
        fail(QStringLiteral("%1 \"%2\" is declared twice").arg(QLatin1String(kind), name));
    seen.insert(key, int(index));
    return name;
}

DataType PacketReader::readType(bool cursorAllowed) const
{
    const QString name = attribute(u"fieldtype");
    const auto type = packet::typeFromName(name);
    if (!type || (*type == DataType::Cursor && !cursorAllowed))
        fail(QStringLiteral("unknown field type \"%1\"").arg(name));
    return *type;
}

std::optional<QVariant> PacketReader::parsed(QStringView text, DataType type, const QString& name) const
{
    auto value = packet::parseValue(text, type);
    if (!value)
        fail(QStringLiteral("\"%1\" is not a %2 value for \"%3\"").arg(text, packet::typeName(type), name));
    return value;
}

// The field's value of that text, made in its place at the end of the record. A text equal to
// the one the field had in the row before shares its string: columns repeat their values often,
// and each copy would cost an allocation.
void PacketReader::appendValue(
    Record& record, QStringView text, const FieldDef& field, QString& previousText) const
{
    if (field.type == DataType::String && !text.isEmpty()) {
        if (previousText != text)
            previousText = text.toString();
        record.emplaceBack(previousText);
        return;
    }
    record.emplaceBack(*parsed(text, field.type, field.name));
}

DataPacket PacketReader::read()
{
    DataPacket packet;
    expectStart(u"DATAPACKET", { u"Version" });
    if (attribute(u"Version") != u"2.0")
        fail(QStringLiteral("unsupported version"));
    expectStart(u"METADATA", {});
    readFields(packet);
    readParams(packet);
    expectEnd(u"METADATA");
    readRows(packet);
    expectEnd(u"DATAPACKET");
    nextToken();
    if (m_reader.tokenType() != QXmlStreamReader::EndDocument)
        fail(QStringLiteral("content after the packet"));
    return packet;
}

void PacketReader::readFields(DataPacket& packet)
{
    expectStart(u"FIELDS", {});
    for (nextToken(); atStart(u"FIELD"); nextToken()) {
        if (packet.fields.size() >= maxPacketFields)
            fail(QStringLiteral("more than %1 fields").arg(maxPacketFields));
        checkAttributes(u"FIELD", { u"attrname", u"fieldtype", u"WIDTH" });
        FieldDef field;
        field.name = readName(m_fieldIndex, packet.fields.size(), "field");
        field.type = readType(false);
        if (const auto width = optionalAttribute(u"WIDTH")) {
            const auto size = packet::parseValue(*width, DataType::Integer);
            if (!size || size->toInt() <= 0)
                fail(QStringLiteral("invalid width \"%1\"").arg(*width));
            field.size = size->toInt();
        }
        packet.fields.append(field);
        expectEnd(u"FIELD");
    }
    if (!m_reader.isEndElement())
        fail(QStringLiteral("expected FIELD or the end of FIELDS"));
}

void PacketReader::readParams(DataPacket& packet)
{
    expectStart(u"PARAMS", {});
    QHash<QString, int> seen;
    for (nextToken(); atStart(u"PARAM"); nextToken()) {
        if (packet.params.size() >= maxPacketParams)
            fail(QStringLiteral("more than %1 parameters").arg(maxPacketParams));
        checkAttributes(u"PARAM", { u"name", u"fieldtype", u"direction", u"value" });
        Param param;
        param.name = readName(seen, packet.params.size(), "parameter");
        param.type = readType(true);
        const auto direction = packet::directionFromName(attribute(u"direction"));
        if (!direction)
            fail(QStringLiteral("unknown direction of parameter \"%1\"").arg(param.name));
        param.direction = *direction;
        if (const auto value = optionalAttribute(u"value"))
            param.value = *parsed(*value, param.type, param.name);
        packet.params.append(param);
        expectEnd(u"PARAM");
    }
    if (!m_reader.isEndElement())
        fail(QStringLiteral("expected PARAM or the end of PARAMS"));
}

// Rows usually name their fields in declaration order, so the field after the previous one is
// tried first; names are otherwise matched without regard to case.
int PacketReader::fieldOf(QStringView name, const QList<FieldDef>& fields, int hint) const
{
    if (hint < fields.size() && fields[hint].name == name)
        return hint;
    const int index = m_fieldIndex.value(name.toString().toCaseFolded(), -1);
    if (index < 0)
        fail(QStringLiteral("undeclared field \"%1\"").arg(name));
    return index;
}

// The values of the row's attributes, appended to its record in their places. The reader's list
// of attributes is shared only for this while: a copy still held when the reader moves on would
// make it copy the list for every row.
void PacketReader::appendAttributes(
    Record& record, const QList<FieldDef>& fields, QList<QString>& previousText) const
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    for (const QXmlStreamAttribute& attribute : attributes) {
        const int field = fieldOf(attribute.qualifiedName(), fields, int(record.size()));
        if (field < record.size()) {
            // A field before the last one given: in its place, once.
            if (record[field].isValid())
                fail(QStringLiteral("field \"%1\" given twice in a row").arg(fields[field].name));
            Record one;
            appendValue(one, attribute.value(), fields[field], previousText[field]);
            record[field] = std::move(one.front());
            continue;
        }
        while (record.size() < field)
            record.emplaceBack();
        appendValue(record, attribute.value(), fields[field], previousText[field]);
    }
}

void PacketReader::readRows(DataPacket& packet)
{
    expectStart(u"ROWDATA", {});
    const QList<FieldDef>& fields = packet.fields;
    QList<QString> previousText(fields.size()); // of each field, in the row before
    for (nextToken(); atStart(u"ROW"); nextToken()) {
        // Each value is made in its place, in one allocation for the row: rows name their fields in
        // declaration order as a rule, so a value is appended after the one before, and a field
        // left out is a Null in its place.
        Record record;
        record.reserve(fields.size());
        appendAttributes(record, fields, previousText);
        while (record.size() < fields.size())
            record.emplaceBack();
        packet.rows.append(std::move(record));
        expectEnd(u"ROW");
    }
    if (!m_reader.isEndElement())
        fail(QStringLiteral("expected ROW or the end of ROWDATA"));
}

} // namespace

DataPacket readDataPacket(QByteArrayView xml)
{
    return PacketReader(xml).read();
}

} // namespace dataset

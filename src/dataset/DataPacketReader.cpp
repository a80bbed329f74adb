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
    QVariant readValue(QStringView text, DataType type, const QString& name) const;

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

QVariant PacketReader::readValue(QStringView text, DataType type, const QString& name) const
{
    auto value = packet::parseValue(text, type);
    if (!value)
        fail(QStringLiteral("\"%1\" is not a %2 value for \"%3\"").arg(text, packet::typeName(type), name));
    return *std::move(value);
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
            param.value = readValue(*value, param.type, param.name);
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

void PacketReader::readRows(DataPacket& packet)
{
    expectStart(u"ROWDATA", {});
    const QList<FieldDef>& fields = packet.fields;
    // A text equal to the one the field had in the row before shares its string: columns repeat
    // their values often, and each copy would cost an allocation.
    QList<QString> previousText(fields.size());
    QList<QVariant> previousValue(fields.size());
    for (nextToken(); atStart(u"ROW"); nextToken()) {
        Record record(fields.size());
        int hint = 0;
        const QXmlStreamAttributes attributes = m_reader.attributes();
        for (const QXmlStreamAttribute& attribute : attributes) {
            const int field = fieldOf(attribute.qualifiedName(), fields, hint);
            if (record[field].isValid())
                fail(QStringLiteral("field \"%1\" given twice in a row").arg(fields[field].name));
            const QStringView text = attribute.value();
            if (fields[field].type == DataType::String && !text.isEmpty()) {
                if (previousText[field] != text) {
                    previousText[field] = text.toString();
                    previousValue[field] = QVariant(previousText[field]);
                }
                record[field] = previousValue[field];
            } else {
                record[field] = readValue(text, fields[field].type, fields[field].name);
            }
            hint = field + 1;
        }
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

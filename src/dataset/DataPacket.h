#pragma once

#include "dataset/FieldDef.h"
#include "dataset/Params.h"

#include <QByteArray>
#include <QByteArrayView>

namespace dataset {

// The XML data packet of the dataset service (docs/dataset-service.md): the fields, the parameters
// with their values and the rows of a provider. A request carries parameters only; a response of
// records carries fields and rows; the parameters of a response carry the output values.
struct DataPacket {
    QList<FieldDef> fields;
    QList<Param> params;
    QList<Record> rows;
};

// Limits of the reader, beyond which a packet is refused before more is read.
inline constexpr int maxPacketFields = 4096;
inline constexpr int maxPacketParams = 1024;
inline constexpr int maxPacketNameLength = 256;

// Writes the packet as UTF-8 XML. A field or parameter name that cannot be an XML attribute name, a
// text that XML cannot carry, a value that does not fit its type or a record of the wrong length
// raise DataSetError.
QByteArray writeDataPacket(const DataPacket& packet);

// Reads a packet strictly: exactly the elements and attributes of the format, values in their wire
// form, names unique without regard to case, row attributes only of declared fields. Anything else
// raises DataSetError naming the line and column.
DataPacket readDataPacket(QByteArrayView xml);

} // namespace dataset

/*
 * Turns a finished SOAP envelope into the bytes of an answer: plain, compressed, with a byte order
 * mark, without its XML declaration, or cut short on purpose. The requested form decides first,
 * and the compress flag matters just when the form is Default.
 */
#include "ReplyBody.h"

#include <stdexcept>

#include <zlib.h>

namespace fakeexchange {

QByteArray zlibCompress(const QByteArray& body)
{
    // compressBound() gives the worst-case size, so the buffer has room for the whole stream;
    // compress2() then writes the real length into size, and the buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
        reinterpret_cast<const Bytef*>(body.constData()), static_cast<uLong>(body.size()),
        Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw std::runtime_error("zlib could not compress an answer: error " + std::to_string(rc));
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

QByteArray shapeBody(const QByteArray& envelope, BodyForm form, bool compress)
{
    switch (form) {
    case BodyForm::Default: return compress ? zlibCompress(envelope) : envelope;
    case BodyForm::Plain: return envelope;
    case BodyForm::Zlib: return zlibCompress(envelope);
    case BodyForm::Bom: return QByteArrayLiteral("\xEF\xBB\xBF") + envelope;
    case BodyForm::Bare: {
        // An envelope without the declaration goes out unchanged.
        if (!envelope.startsWith("<?xml"))
            return envelope;
        const qsizetype end = envelope.indexOf("?>");
        return envelope.mid(end + 2).trimmed();
    }
    }
    return envelope;
}

QByteArray malformedBody(const QString& operation, BodyForm form, bool compress)
{
    const QByteArray cut
        = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                            "<SOAP-ENV:Body><NS1:")
        + operation.toUtf8() + QByteArrayLiteral("Response><return>tr");
    if (form == BodyForm::Zlib || (form == BodyForm::Default && compress)) {
        // A zlib stream that ends half-way: it cannot be inflated.
        const QByteArray stream = zlibCompress(cut);
        return stream.left(stream.size() / 2);
    }
    // The compressed cases have returned above, so Default stays plain text here, while Bom and
    // Bare still shape the cut envelope.
    return shapeBody(cut, form, false);
}

} // namespace fakeexchange

#pragma once

#include <QByteArray>
#include <QList>

#include <algorithm>

// SOAP answers of the shapes that weigh most per byte once read: items and fields as small as XML
// writes them, in an array that declares its type or in one that does not. Shared by the reading
// bounds' tests and the reader's benchmark.
namespace testsupport {

enum class SoapAnswerShape {
    DeclaredEmptyItems, // <return SOAP-ENC:arrayType="xsd:string[n]"><i/><i/>…
    UndeclaredEmptyItems, // <return><i/><i/>…
    DeclaredTextItems, // <return SOAP-ENC:arrayType="xsd:string[n]"><item>100000</item>…
    UndeclaredTextItems, // <return><item>100000</item>…
    StructOfManyFields, // <return xsi:type="NS2:TRecord"><f0>0</f0><f1>1</f1>… (every name new)
    StructsOfSmallFields, // <return><item><a>1</a><b>2</b><c>3</c><d>4</d></item>…
    // <return SOAP-ENC:arrayType="xsd:string[n]"><item href="#r0000000"/>… and after the response
    // element <multiRef id="r0000000" xsi:type="xsd:string">100000</multiRef>…
    MultiRefItems,
};

struct SoapAnswer {
    QByteArray xml;
    qsizetype items = 0; // items of the return part (fields of a struct)
};

// An answer to GetNsiData2 of at least `bytes` bytes whose return part has the shape.
inline SoapAnswer soapAnswerOf(SoapAnswerShape shape, qsizetype bytes)
{
    using Shape = SoapAnswerShape;
    const QByteArray head
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SOAP-ENV:Envelope "
          "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
          "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
          "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
          "<NS1:GetNsiData2Response xmlns:NS1=\"urn:dorv_LoaderIntf-Idorv_Loader\" "
          "xmlns:NS2=\"urn:Records\">";
    const QByteArray tailOfResponse
        = "</return><sRezult xsi:type=\"xsd:string\">OK</sRezult></NS1:GetNsiData2Response>";
    const QByteArray tailOfBody = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    const QByteArray tail = tailOfResponse + tailOfBody;
    const bool declared = shape == Shape::DeclaredEmptyItems || shape == Shape::DeclaredTextItems
        || shape == Shape::MultiRefItems;
    QByteArray item;
    switch (shape) {
    case Shape::DeclaredEmptyItems:
    case Shape::UndeclaredEmptyItems: item = "<i/>"; break;
    case Shape::DeclaredTextItems:
    case Shape::UndeclaredTextItems: item = "<item>100000</item>"; break;
    case Shape::StructOfManyFields: item = "<f0000000>0</f0000000>"; break; // the size of one field
    case Shape::StructsOfSmallFields: item = "<item><a>1</a><b>2</b><c>3</c><d>4</d></item>"; break;
    case Shape::MultiRefItems: // the size of an item and its referenced element together
        item
            = "<item href=\"#r0000000\"/><multiRef id=\"r0000000\" xsi:type=\"xsd:string\">100000</multiRef>";
        break;
    }
    SoapAnswer answer;
    answer.items = std::max<qsizetype>(1, (bytes - head.size() - tail.size()) / item.size() + 1);
    QByteArray open = "<return>";
    if (declared)
        open = "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string["
            + QByteArray::number(answer.items) + "]\">";
    else if (shape == Shape::StructOfManyFields)
        open = "<return xsi:type=\"NS2:TRecord\">";
    answer.xml.reserve(head.size() + open.size() + answer.items * item.size() + tail.size());
    answer.xml += head + open;
    if (shape == Shape::StructOfManyFields) {
        for (qsizetype i = 0; i < answer.items; ++i) {
            const QByteArray name = 'f' + QByteArray::number(i).rightJustified(7, '0');
            answer.xml += '<' + name + '>' + QByteArray::number(i % 10) + "</" + name + '>';
        }
    } else if (shape == Shape::MultiRefItems) {
        const auto id = [](qsizetype i) { return 'r' + QByteArray::number(i).rightJustified(7, '0'); };
        for (qsizetype i = 0; i < answer.items; ++i)
            answer.xml += "<item href=\"#" + id(i) + "\"/>";
        answer.xml += tailOfResponse;
        for (qsizetype i = 0; i < answer.items; ++i)
            answer.xml += "<multiRef id=\"" + id(i) + "\" xsi:type=\"xsd:string\">"
                + QByteArray::number(100000 + i % 900000) + "</multiRef>";
        answer.xml += tailOfBody;
        return answer;
    } else {
        answer.xml += item.repeated(answer.items);
    }
    answer.xml += tail;
    return answer;
}

} // namespace testsupport

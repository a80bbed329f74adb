#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The outcome of a structural XML comparison: equal, or the first difference with its element
// path ("/Envelope/Body/WriteLot/DataArr/item[2]") and its line in each document.
struct XmlComparison {
    bool equal = true;
    QString path;
    qint64 expectedLine = 0;
    qint64 actualLine = 0;
    QString difference;

    // One readable line for a test failure.
    QString message() const;
};

// Compares two XML documents by structure, so that a request can be checked against a literal
// fixture whatever prefixes or layout either one uses:
// - elements and attributes match by namespace URI and local name (prefixes and namespace
//   declarations do not count); attribute values that are qualified names with a prefix in scope
//   ("xsd:string", "xsd:string[3]") compare by the namespace they resolve to;
// - attributes are a set (their order does not count), child elements a sequence (it does);
// - text that is only white space is ignored, other text must match exactly;
// - comments, processing instructions and the XML declaration are ignored.
XmlComparison compareXml(const QByteArray& expected, const QByteArray& actual);

} // namespace testsupport

// QCOMPARE-like check of an XML document against the expected one, naming the first difference.
#define HV_COMPARE_XML(actual, expected)                                                                     \
    do {                                                                                                     \
        const testsupport::XmlComparison comparison_ = testsupport::compareXml((expected), (actual));        \
        QVERIFY2(comparison_.equal, qPrintable(comparison_.message()));                                      \
    } while (false)

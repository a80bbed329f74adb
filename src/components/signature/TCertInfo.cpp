/*
 * Holds certificate fields that others fill in, and converts the name lists between text and
 * lines. The text setters go through textLines, the text getters through listText and the lookups
 * by name through fieldOf; no certificate is parsed here.
 */
#include "components/signature/TCertInfo.h"

namespace signature {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

TCertInfo::TCertInfo()
{
    // In a constructor this virtual call runs TCertInfo's own Clear, even when a derived object is
    // being built.
    Clear();
}

TCertInfo::~TCertInfo() = default;

void TCertInfo::LoadCertFromStream(const QByteArray& Stream)
{
    FCertRawData = Stream;
}

void TCertInfo::Clear()
{
    FCertRawData.clear();
    FSubjectOID.clear();
    FSubjectX500.clear();
    FIssuerOID.clear();
    FIssuerX500.clear();
    FExtensionsOID.clear();
    FCertName.clear();
    FSerialNumber.clear();
    FPublicKey.clear();
    FPublicKeySHA1.clear();
    FPublicKeyLength = 0;
    FValidFrom = {};
    FValidTo = {};
}

void TCertInfo::GetCertificateRawDataFromCertContext(const void* SourceBuffer, quint32 iSourceBufferSize)
{
    // Null or zero-sized input keeps the earlier bytes, whereas LoadCertFromStream with an empty
    // array empties them.
    if (SourceBuffer && iSourceBufferSize != 0)
        FCertRawData
            = QByteArray(static_cast<const char*>(SourceBuffer), static_cast<qsizetype>(iSourceBufferSize));
}

QString TCertInfo::listText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + kCrLf;
    return text;
}

QStringList TCertInfo::textLines(const QString& text)
{
    QString normalised = text;
    // CRLF must go first: replacing a lone CR earlier would turn each CRLF into two line ends and
    // add empty lines.
    normalised.replace(kCrLf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // Drops the piece after the final line end: "A=1\r\nB=2\r\n" splits into three pieces and
    // leaves two lines. Empty text gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString TCertInfo::fieldOf(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Only the first "=" separates, so "O=A=B" looked up as "o" gives "A=B". Lines without "="
        // are skipped.
        if (equals >= 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return {};
}

} // namespace signature

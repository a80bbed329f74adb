#pragma once

#include <QByteArray>
#include <QStringView>

#include <string>

namespace soap {

// The helpers below append to either kind of byte buffer: a QByteArray, or a std::string where a
// writer makes many small appends (its append is inline, where QByteArray's is a call through its
// general insert).

// The text as UTF-8, appended.
template<typename Bytes> void appendUtf8(Bytes& out, QStringView text);

// Appends the text as it is when it is ASCII that an element's text holds without a reference and
// that XML can carry, and returns true: the usual text, written without the checks and escaping
// below. Otherwise appends nothing and returns false.
template<typename Bytes> bool appendPlainText(Bytes& out, QStringView text);

// Writes the text to `out`, one byte a unit, when appendPlainText would append it as it is, and
// returns true; otherwise returns false, with `out` holding part of it. `out` has room for the text.
bool copyPlainText(QStringView text, char* out);

// Escaping for the envelope writer. A carriage return is written as a character reference so that
// it survives the line-end normalisation of the reader.
template<typename Bytes> void appendEscapedText(Bytes& out, QStringView text);
template<typename Bytes> void appendEscapedAttribute(Bytes& out, QStringView text);

extern template void appendUtf8(QByteArray&, QStringView);
extern template void appendUtf8(std::string&, QStringView);
extern template bool appendPlainText(QByteArray&, QStringView);
extern template bool appendPlainText(std::string&, QStringView);
extern template void appendEscapedText(QByteArray&, QStringView);
extern template void appendEscapedText(std::string&, QStringView);
extern template void appendEscapedAttribute(QByteArray&, QStringView);
extern template void appendEscapedAttribute(std::string&, QStringView);

// True when every character can travel in XML 1.0 (no control characters but tab, line feed and
// carriage return; no lone surrogates; no U+FFFE/U+FFFF).
bool isXmlText(QStringView text);

} // namespace soap

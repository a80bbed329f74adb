#pragma once

#include <QByteArray>
#include <QStringView>

namespace soap {

// The text as UTF-8, appended.
void appendUtf8(QByteArray& out, QStringView text);

// Escaping for the envelope writer. A carriage return is written as a character reference so that
// it survives the line-end normalisation of the reader.
void appendEscapedText(QByteArray& out, QStringView text);
void appendEscapedAttribute(QByteArray& out, QStringView text);

// True when every character can travel in XML 1.0 (no control characters but tab, line feed and
// carriage return; no lone surrogates; no U+FFFE/U+FFFF).
bool isXmlText(QStringView text);

} // namespace soap

#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Text in the 8-bit Cyrillic code page (CP1251): every character the page lacks becomes "?".
QByteArray toCp1251(const QString& text);

// CP1251 bytes as text.
QString fromCp1251(const QByteArray& bytes);

} // namespace platform

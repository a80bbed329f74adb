#pragma once

#include <QByteArray>
#include <QString>

// Secrets pass through these (passwords, PINs): no intermediate copy outlives a call; the result
// is the caller's to wipe.
namespace platform {

// Text in the Windows Cyrillic code page, for the places where a peer or a digest expects the
// system code page. Every character that code page cannot hold becomes "?".
QByteArray toCp1251(const QString& text);

// Decodes CP1251 bytes; the one byte the code page leaves undefined (0x98) becomes U+FFFD.
QString fromCp1251(const QByteArray& bytes);

// The text as an 8-bit string of the system code page holds it: what that code page cannot hold
// has become "?".
QString keptByCp1251(const QString& text);

} // namespace platform

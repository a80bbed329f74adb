#pragma once

#include <QBuffer>
#include <QList>
#include <QString>

namespace cryptoservice {

// Base64 text that ends in one zero character.
using DynamicArrayChar = QList<char16_t>;

// Base64 (RFC 4648, standard alphabet, "=" padding, one line) of memory, streams and files, and
// back. Every operation empties AErrorMessage at entry, returns true on success, and on failure
// returns false with the text set; nothing raises.
class TBase64Converter {
public:
    static bool EncodePointerToBase64(
        const void* Input, quint32 dwLength, DynamicArrayChar& szBase64StringZ, QString& AErrorMessage);

    // The whole stream from position 0; an empty stream fails with "Ошибка при считывании потока".
    static bool EncodeMemoryStreamToBase64(
        QBuffer& InputMemoryStream, QString& szOutBase64String, QString& AErrorMessage);

    // The whole file; a missing file fails with "Файл <name> не найден", an empty one gives "".
    static bool EncodeFileToBase64(
        const QString& strInPathToFie, QString& szOutBase64String, QString& AErrorMessage);

    // Decodes the input from its current position to its end and writes the bytes into the output
    // at its current position. Line breaks and blanks are skipped; any other character outside the
    // alphabet fails the operation instead of decoding into garbage.
    static bool DecodeMemoryStreamFromBase64(
        QBuffer& InputMemoryStream, QBuffer& OutputMemoryStream, QString& AErrorMessage);
};

} // namespace cryptoservice

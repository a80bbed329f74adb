/*
 * Converts between raw bytes and Base64 text for memory blocks, streams and files. Each operation
 * runs its body inside guarded, so it may either set the error text and return false or throw a
 * standard exception that becomes the text. The encoders share base64Text and the decoder relies
 * on decodeStrict; the caller's output is touched only after the conversion itself has succeeded.
 */
#include "components/cryptoservice/pkxBase64Converter.h"

#include "components/cryptoservice/ServiceClientError.h"
#include "components/cryptoservice/StreamAccess.h"

#include <QFile>
#include <QFileInfo>

namespace cryptoservice {
namespace {

// Runs one conversion; an exception becomes the "Тип ошибки" text.
template<typename Conversion> bool guarded(QString& errorMessage, Conversion&& conversion)
{
    errorMessage.clear();
    try {
        return conversion();
    } catch (const std::exception& e) {
        errorMessage = errorTypeText(e);
        return false;
    }
}

QString base64Text(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray decodeStrict(QByteArray text)
{
    // Blanks and line breaks must go first, because the strict decoding below would reject them
    // too. "QUJD\r\nRA==" becomes "QUJDRA==" and decodes to "ABCD".
    text.removeIf([](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; });
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        throw ServiceClientError("EDecodingError", QStringLiteral("Недопустимый символ в тексте Base64"));
    return std::move(*result);
}

} // namespace

bool TBase64Converter::EncodePointerToBase64(
    const void* Input, quint32 dwLength, DynamicArrayChar& szBase64StringZ, QString& AErrorMessage)
{
    return guarded(AErrorMessage, [&] {
        // A null address with length 0 is accepted and gives just the closing zero character.
        if (!Input && dwLength > 0)
            throw ServiceClientError("EInvalidPointer", QStringLiteral("Не задан адрес данных"));
        // fromRawData wraps the caller's memory without copying it; the text made from it is
        // independent.
        const QString text
            = base64Text(QByteArray::fromRawData(static_cast<const char*>(Input), qsizetype(dwLength)));
        szBase64StringZ.clear();
        // One more than the text for the closing zero: 3 input bytes give 4 characters and a list
        // of 5.
        szBase64StringZ.reserve(text.size() + 1);
        for (QChar c : text)
            szBase64StringZ.append(c.unicode());
        szBase64StringZ.append(u'\0');
        return true;
    });
}

bool TBase64Converter::EncodeMemoryStreamToBase64(
    QBuffer& InputMemoryStream, QString& szOutBase64String, QString& AErrorMessage)
{
    return guarded(AErrorMessage, [&] {
        QBuffer& in = usable(InputMemoryStream);
        // The caller's position is ignored, and after the read it stands at the end of the stream.
        in.seek(0);
        const QByteArray bytes = in.read(in.size());
        if (bytes.isEmpty()) {
            AErrorMessage = QStringLiteral("Ошибка при считывании потока");
            return false;
        }
        szOutBase64String = base64Text(bytes);
        return true;
    });
}

bool TBase64Converter::EncodeFileToBase64(
    const QString& strInPathToFie, QString& szOutBase64String, QString& AErrorMessage)
{
    return guarded(AErrorMessage, [&] {
        if (!QFileInfo::exists(strInPathToFie)) {
            AErrorMessage = QStringLiteral("Файл ") + strInPathToFie + QStringLiteral(" не найден");
            return false;
        }
        QFile file(strInPathToFie);
        if (!file.open(QIODevice::ReadOnly))
            throw ServiceClientError("EFOpenError", file.errorString());
        const QByteArray bytes = file.readAll();
        // readAll has no failure result of its own, so without this check a broken read would pass
        // for a short or empty file.
        if (file.error() != QFileDevice::NoError)
            throw ServiceClientError("EReadError", file.errorString());
        szOutBase64String = base64Text(bytes);
        return true;
    });
}

bool TBase64Converter::DecodeMemoryStreamFromBase64(
    QBuffer& InputMemoryStream, QBuffer& OutputMemoryStream, QString& AErrorMessage)
{
    return guarded(AErrorMessage, [&] {
        // There is no rewind here: a buffer just written to must be moved back to its start by the
        // caller, or nothing is left to decode.
        const QByteArray bytes = decodeStrict(usable(InputMemoryStream).readAll());
        if (usable(OutputMemoryStream).write(bytes) != bytes.size())
            throw ServiceClientError("EWriteError", QStringLiteral("Не удалось записать в поток"));
        return true;
    });
}

} // namespace cryptoservice

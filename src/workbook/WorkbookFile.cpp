#include "workbook/WorkbookFile.h"

#include "workbook/WorkbookError.h"
#include "workbook/XlsReader.h"
#include "workbook/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace workbook {
namespace {

const QByteArray kZipSignature("PK\x03\x04", 4);
const QByteArray kEmptyZipSignature("PK\x05\x06", 4);
const QByteArray kCompoundSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// An encrypted .xlsx is a compound file whose streams are the encryption header and the package.
bool isEncryptedPackage(const QByteArray& bytes)
{
    QByteArray name; // the stream's name as the directory holds it, UTF-16LE
    for (const char c : QByteArrayView("EncryptedPackage"))
        name.append(c).append('\0');
    return bytes.contains(name);
}

} // namespace

SheetText readFirstSheet(const QString& path, const ReadLimits& limits)
{
    const QString file = QFileInfo(path).fileName();
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        throw WorkbookError(messages::cannotOpen(path, source.errorString()));
    if (source.size() > limits.fileBytes)
        throw WorkbookError(messages::tooManyBytes(file, limits.fileBytes));
    const QByteArray bytes = source.read(limits.fileBytes + 1);
    if (bytes.size() > limits.fileBytes)
        throw WorkbookError(messages::tooManyBytes(file, limits.fileBytes));
    if (bytes.startsWith(kZipSignature) || bytes.startsWith(kEmptyZipSignature))
        return readXlsx(bytes, limits, file);
    if (bytes.startsWith(kCompoundSignature)) {
        if (isEncryptedPackage(bytes))
            throw WorkbookError(messages::passwordProtected(file));
        return readXls(path, bytes, limits, file);
    }
    throw WorkbookError(messages::notAWorkbook(file));
}

} // namespace workbook

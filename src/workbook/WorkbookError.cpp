#include "workbook/WorkbookError.h"

#include <cerrno>
#include <cstring>

namespace workbook::messages {

QString cannotOpen(const QString& file, const QString& reason)
{
    return QStringLiteral("Не удалось открыть файл «%1»: %2").arg(file, reason);
}

QString notAWorkbook(const QString& file)
{
    return QStringLiteral("Файл «%1» не является книгой Excel (.xlsx или .xls).").arg(file);
}

QString damaged(const QString& file)
{
    return QStringLiteral("Книга Excel «%1» повреждена и не может быть прочитана.").arg(file);
}

QString passwordProtected(const QString& file)
{
    return QStringLiteral("Книга Excel «%1» защищена паролем. Сохраните ее без пароля и загрузите снова.")
        .arg(file);
}

QString tooManyBytes(const QString& file, qint64 bound)
{
    return QStringLiteral("Книга Excel «%1» слишком велика: допускается не более %2 байт в одной ее части.")
        .arg(file)
        .arg(bound);
}

QString tooManyRows(const QString& file, qint64 bound)
{
    return QStringLiteral("В книге Excel «%1» слишком много строк: допускается не более %2.")
        .arg(file)
        .arg(bound);
}

QString tooManyStrings(const QString& file, qint64 bound)
{
    return QStringLiteral("В книге Excel «%1» слишком много текстов: допускается не более %2.")
        .arg(file)
        .arg(bound);
}

QString tooManyCells(const QString& file, qint64 bound)
{
    return QStringLiteral("В книге Excel «%1» слишком много ячеек на листе: допускается не более %2.")
        .arg(file)
        .arg(bound);
}

QString cannotSave(const QString& file, const QString& reason)
{
    return QStringLiteral("Не удалось сохранить файл «%1»: %2").arg(file, reason);
}

QString fileFailure(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return QStringLiteral("папка для файла не найдена");
    case EACCES:
    case EPERM:
    case EROFS: return QStringLiteral("нет прав на запись в эту папку или в этот файл");
    case EISDIR: return QStringLiteral("на месте файла находится папка с тем же именем");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("на диске недостаточно места");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("файл занят другой программой");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace workbook::messages

/*
 * Picks the text a user reads for a failed exchange. The status table is searched first. Only when
 * no row matches is the lower-cased message searched for the transport's own phrases, and a
 * message that matches none of them comes back unchanged.
 */
#include "components/common/HttpStatusText.h"

#include "soap/SoapError.h"

namespace components {
namespace {

struct StatusTexts {
    int status;
    const char* common; // service location, notices, sign-in
    const char* versionCheck;
};

// The two wordings differ only for 400 and 502; the other rows repeat one text in both columns.
constexpr StatusTexts statusTable[] = {
    { 400, "Плохой запрос", "Некорректный запрос" },
    { 401, "Не авторизован", "Не авторизован" },
    { 403, "Запрещено", "Запрещено" },
    { 404, "Ресурс не найден", "Ресурс не найден" },
    { 407, "Необходима авторизация прокси", "Необходима авторизация прокси" },
    { 408, "Время ожидания истекло", "Время ожидания истекло" },
    { 500, "Внутренняя ошибка сервера", "Внутренняя ошибка сервера" },
    { 502, "Плохой шлюз", "Некорректный шлюз" },
    { 503, "Сервис недоступен", "Сервис недоступен" },
};

// `lowered` must already be lower case: only the phrase is lowered here.
bool contains(const QString& lowered, const char* phrase)
{
    return lowered.contains(QString::fromLatin1(phrase).toLower());
}

} // namespace

QString HTTPStatusText(int status, const QString& message, StatusWording wording)
{
    for (const StatusTexts& row : statusTable) {
        // Status 0 matches no row, so a failure without an HTTP answer goes on to the phrase
        // search.
        if (row.status == status)
            return QString::fromUtf8(wording == StatusWording::VersionCheck ? row.versionCheck : row.common);
    }
    const QString lowered = message.toLower();
    if (contains(lowered, soap::transportText::connect))
        return QStringLiteral("Невозможно установить соединение с сервером");
    if (wording == StatusWording::ServiceLocation && contains(lowered, soap::transportText::reset))
        return QStringLiteral("Соединение с сервером было сброшено");
    return message;
}

} // namespace components

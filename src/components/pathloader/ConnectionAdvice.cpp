/*
 * Maps a failure code to the lines of advice shown to the user. The %MAIL% and %URL% marks are
 * returned as they stand, for the caller to replace.
 */
#include "components/pathloader/ConnectionAdvice.h"

namespace pathloader {

QStringList connectionAdvice(bool allowSetProxy, int code)
{
    // Tested before the code, so a user who may not set the proxy gets this line even for 407.
    if (!allowSetProxy)
        return { QStringLiteral("* Свяжитесь со службой технической поддержки.") };
    switch (code) {
    case 400:
    case 403:
    case 404:
    case 500:
    case -1: return { QStringLiteral("* Свяжитесь со службой технической поддержки. (%MAIL%)") };
    case 407: return { QStringLiteral("* Проверьте настройки прокси-сервера") };
    case 503: return { QStringLiteral("* Повторите попытку через несколько минут") };
    // Codes without a case of their own, 0 or 502 for example, get the full list of connection
    // checks.
    default:
        return {
            QStringLiteral("* Проверьте Ваше соединение с Интернет"),
            QStringLiteral("* Если соединение с Интернет осуществляется через прокси-сервер, проверьте "
                           "настройки прокси-сервера (обратитесь к Вашему техническому специалисту)"),
            QStringLiteral("* Проверьте из браузера доступность адреса %URL%"),
            QStringLiteral("* Если у Вас включен файрвол(брандмауэр) или установлен антивирус, проверьте, "
                           "не блокируют ли они соединение данного приложения с адресом %URL% (обратитесь к "
                           "Вашему техническому специалисту)"),
        };
    }
}

} // namespace pathloader

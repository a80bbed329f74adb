/*
 * Builds the updater's text sets as positional lists and picks one by language code. Both lists
 * fill the fields of UpdaterTexts in declaration order, so a text added, removed or moved in the
 * struct must change at the same position in both. The window takes one set when it is constructed
 * and keeps it.
 */
#include "updater/unConstants.h"

UpdaterTexts UpdaterTexts::russian()
{
    // The entries share one type, so two swapped lines still compile and show up only as a wrong
    // text: the fifteenth goes to the message box, the seventeenth to the log.
    return {
        QStringLiteral("Выход"),
        QStringLiteral("Обновление ПМ "),
        QStringLiteral("Текущая вверсия ПО:"),
        QStringLiteral("Актуальная версия ПО:"),
        QStringLiteral("Обновить"),
        QStringLiteral("Прервать"),
        QStringLiteral("Извините, у Вас недостаточно прав для установки обновления. Обратитесь к "
                       "системному администратору"),
        QStringLiteral("Идёт получение обновления..."),
        QStringLiteral("Начато получение обновления"),
        QStringLiteral("Установка обновления прервана..."),
        QStringLiteral("Получение обновления завершено"),
        QStringLiteral("Начата установка обновления"),
        QStringLiteral("Идёт установка обновления..."),
        QStringLiteral("Установка обновления завершена"),
        QStringLiteral("При получении обновления возникла ошибка"),
        QStringLiteral("Ошибка установки обновления"),
        QStringLiteral("Ошибка при получении обновления"),
        QStringLiteral("Обновление не установлено"),
    };
}

UpdaterTexts UpdaterTexts::english()
{
    // The first and sixth texts must differ, in Russian too: the window compares its button's text
    // with sExit to tell Exit from Abort.
    return {
        QStringLiteral("Exit"),
        QStringLiteral("Software update "),
        QStringLiteral("You current version:"),
        QStringLiteral("Available version:"),
        QStringLiteral("Update"),
        QStringLiteral("Abort"),
        QStringLiteral("You don't have sufficient privileges to install the update. Contact your system "
                       "administrator"),
        QStringLiteral("Downloading update..."),
        QStringLiteral("Downloading update started"),
        QStringLiteral("Update installation interrupted..."),
        QStringLiteral("Update download completed"),
        QStringLiteral("Update installation started"),
        QStringLiteral("Update installation in progress..."),
        QStringLiteral("Update installation completed"),
        QStringLiteral("Update downloading error"),
        QStringLiteral("Update installation error"),
        QStringLiteral("Downloading update error"),
        QStringLiteral("Update not installed"),
    };
}

UpdaterTexts UpdaterTexts::forLanguage(const QString& language)
{
    // "RU" and "ru_RU" both give English.
    return language == QLatin1String("ru") ? russian() : english();
}

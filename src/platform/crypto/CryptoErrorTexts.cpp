#include "platform/crypto/CryptoErrorTexts.h"

#include <algorithm>
#include <iterator>

namespace platform::crypto {
namespace {

struct CodeText {
    quint32 code;
    const char* name;
    const char* text;
};

// Sorted by code: the provider, message, certificate, OSS and smart-card ranges in turn.
constexpr CodeText kCodes[] = {
    { 0x80090001, "NTE_BAD_UID", "Неверный идентификатор." },
    { 0x80090002, "NTE_BAD_HASH", "Неверное значение хеша." },
    { 0x80090003, "NTE_BAD_KEY", "Неверный ключ." },
    { 0x80090004, "NTE_BAD_LEN", "Неверная длинна." },
    { 0x80090005, "NTE_BAD_DATA", "Неверные данные." },
    { 0x80090006, "NTE_BAD_SIGNATURE", "Подпись не верна." },
    { 0x80090007, "NTE_BAD_VER", "Неверная версия провайдера." },
    { 0x80090008, "NTE_BAD_ALGID", "Указан неверный алгоритм." },
    { 0x80090009, "NTE_BAD_FLAGS", "Указаны неверные флаги." },
    { 0x8009000A, "NTE_BAD_TYPE", "Указан неверный тип." },
    { 0x8009000B, "NTE_BAD_KEY_STATE", "Ключ не может использоваться в указанном состоянии." },
    { 0x8009000C, "NTE_BAD_HASH_STATE", "Хеш не может использоваться в указанном состоянии." },
    { 0x8009000D, "NTE_NO_KEY", "Ключ не существует." },
    { 0x8009000E, "NTE_NO_MEMORY", "Недостаточно памяти для выполнения операции." },
    { 0x8009000F, "NTE_EXISTS", "Объект уже существует." },
    { 0x80090010, "NTE_PERM", "Доступ запрещен." },
    { 0x80090011, "NTE_NOT_FOUND", "Объект не найден." },
    { 0x80090012, "NTE_DOUBLE_ENCRYPT", "Данные уже зашифрованы." },
    { 0x80090013, "NTE_BAD_PROVIDER", "Указан неверный провайдер." },
    { 0x80090014, "NTE_BAD_PROV_TYPE", "Указан неверный тип провайдера." },
    { 0x80090015, "NTE_BAD_PUBLIC_KEY", "Открытый ключ провайдера неверен." },
    { 0x80090016, "NTE_BAD_KEYSET", "Ключевой набор не существует" },
    { 0x80090017, "NTE_PROV_TYPE_NOT_DEF", "Тип провайдера не существует." },
    { 0x80090018, "NTE_PROV_TYPE_ENTRY_BAD", "Зарегистрированный тип провайдера неверен." },
    { 0x80090019, "NTE_KEYSET_NOT_DEF", "ключевой набор не определен." },
    { 0x8009001A, "NTE_KEYSET_ENTRY_BAD", "Зарегистрированный ключевой набор неверен." },
    { 0x8009001B, "NTE_PROV_TYPE_NO_MATCH", "Тип провайдера не соответствует зарегистрированному значению." },
    { 0x8009001C, "NTE_SIGNATURE_FILE_BAD", "Файл цифровой подписи повреждён." },
    { 0x8009001D, "NTE_PROVIDER_DLL_FAIL",
        "Не удалось загрузить или инициализировать библиотеку провайдера." },
    { 0x8009001E, "NTE_PROV_DLL_NOT_FOUND", "Библиотека провайдера не найдена." },
    { 0x8009001F, "NTE_BAD_KEYSET_PARAM", "Неверный параметр ключевого набора." },
    { 0x80090020, "NTE_FAIL", "Возникла внутренняя ошибка." },
    { 0x80090021, "NTE_SYS_ERR", "Возникла системная ошибка." },

    { 0x80091001, "CRYPT_E_MSG_ERROR", "Ошибка при выполнении криптографической операции над сообщением." },
    { 0x80091002, "CRYPT_E_UNKNOWN_ALGO", "Неизвестный криптографический алгоритм." },
    { 0x80091003, "CRYPT_E_OID_FORMAT", "Неверный формат идентификатора объекта." },
    { 0x80091004, "CRYPT_E_INVALID_MSG_TYPE", "Неверный тип криптографического сообщения." },
    { 0x80091005, "CRYPT_E_UNEXPECTED_ENCODING", "Неожиданная кодировка сообщения." },
    { 0x80091006, "CRYPT_E_AUTH_ATTR_MISSING",
        "Сообщение не содержит ожидаемого аутентифицированного атрибута." },
    { 0x80091007, "CRYPT_E_HASH_VALUE", "Значение хеша неверно." },
    { 0x80091008, "CRYPT_E_INVALID_INDEX", "Неверный индекс." },
    { 0x80091009, "CRYPT_E_ALREADY_DECRYPTED", "Содержимое сообщения уже расшифровано." },
    { 0x8009100A, "CRYPT_E_NOT_DECRYPTED", "Содержимое сообщения ещё не расшифровано." },
    { 0x8009100B, "CRYPT_E_RECIPIENT_NOT_FOUND", "Сообщение не содержит указанного получателя." },
    { 0x8009100C, "CRYPT_E_CONTROL_TYPE", "Неверный тип управляющего параметра." },
    { 0x8009100D, "CRYPT_E_ISSUER_SERIALNUMBER", "Неверный издатель или серийный номер." },
    { 0x8009100E, "CRYPT_E_SIGNER_NOT_FOUND", "Исходный подписывающий не найден." },
    { 0x8009100F, "CRYPT_E_ATTRIBUTES_MISSING", "Сообщение не содержит запрошенных атрибутов." },
    { 0x80091010, "CRYPT_E_STREAM_MSG_NOT_READY", "Потоковое сообщение ещё не готово вернуть данные." },
    { 0x80091011, "CRYPT_E_STREAM_INSUFFICIENT_DATA",
        "Потоковому сообщению недостаточно данных для выполнения операции." },

    { 0x80092001, "CRYPT_E_BAD_LEN", "Длина данных для результата недостаточна." },
    { 0x80092002, "CRYPT_E_BAD_ENCODE", "Ошибка при кодировании или декодировании." },
    { 0x80092003, "CRYPT_E_FILE_ERROR", "Ошибка при чтении или записи файла." },
    { 0x80092004, "CRYPT_E_NOT_FOUND", "Объект или свойство не найдено." },
    { 0x80092005, "CRYPT_E_EXISTS", "Объект или свойство уже существует." },
    { 0x80092006, "CRYPT_E_NO_PROVIDER", "Провайдер не указан для хранилища или объекта." },
    { 0x80092007, "CRYPT_E_SELF_SIGNED", "Указанный сертификат является самоподписанным." },
    { 0x80092008, "CRYPT_E_DELETED_PREV", "Предыдущий сертификат или список отзыва удалён." },
    { 0x80092009, "CRYPT_E_NO_MATCH", "Не найдено соответствие для указанных условий поиска." },
    { 0x8009200A, "CRYPT_E_UNEXPECTED_MSG_TYPE",
        "Тип криптографического сообщения не соответствует ожидаемому." },
    { 0x8009200B, "CRYPT_E_NO_KEY_PROPERTY", "Сертификат не имеет свойства содержащего приватный ключ" },
    { 0x8009200C, "CRYPT_E_NO_DECRYPT_CERT", "Не найден сертификат с приватным ключом для расшифрования." },
    { 0x8009200D, "CRYPT_E_BAD_MSG", "Сообщение не является криптографическим или имеет неверный формат." },
    { 0x8009200E, "CRYPT_E_NO_SIGNER", "Сообщение не содержит подписывающего с указанным индексом." },
    { 0x8009200F, "CRYPT_E_PENDING_CLOSE", "Окончательное закрытие отложено до освобождения всех ссылок." },
    { 0x80092010, "CRYPT_E_REVOKED", "Сертификат или подпись была отозвана" },
    { 0x80092011, "CRYPT_E_NO_REVOCATION_DLL", "Не найдена библиотека для проверки отзыва." },
    { 0x80092012, "CRYPT_E_NO_REVOCATION_CHECK",
        "Вызываемая функция не может выполнить проверку отзыва для сертификата." },
    { 0x80092013, "CRYPT_E_REVOCATION_OFFLINE",
        "По причине недоступности сервера отзыва вызываемая функция не может завершить проверку отзыва." },
    { 0x80092014, "CRYPT_E_NOT_IN_REVOCATION_DATABASE",
        "Сертификат не найден в базе данных отзыва сервера." },

    { 0x80092020, "CRYPT_E_INVALID_NUMERIC_STRING",
        "Строка содержит недопустимый для числовой строки символ." },
    { 0x80092021, "CRYPT_E_INVALID_PRINTABLE_STRING",
        "Строка содержит недопустимый для печатаемой строки символ." },
    { 0x80092022, "CRYPT_E_INVALID_IA5_STRING", "Строка содержит недопустимый для строки IA5 символ." },
    { 0x80092023, "CRYPT_E_INVALID_X500_STRING", "Строка содержит неверное имя X.500." },
    { 0x80092024, "CRYPT_E_NOT_CHAR_STRING", "Значение не является строкой символов." },
    { 0x80092025, "CRYPT_E_FILERESIZED", "Размер файла был изменён, требуется повторное хеширование." },
    { 0x80092026, "CRYPT_E_SECURITY_SETTINGS", "Проверка сертификата отклонена настройками безопасности." },
    { 0x80092027, "CRYPT_E_NO_VERIFY_USAGE_DLL", "Не найдена библиотека для проверки назначения." },
    { 0x80092028, "CRYPT_E_NO_VERIFY_USAGE_CHECK",
        "Вызываемая функция не может проверить назначение сертификата." },
    { 0x80092029, "CRYPT_E_VERIFY_USAGE_OFFLINE",
        "По причине недоступности сервера проверка назначения не может быть завершена." },
    { 0x8009202A, "CRYPT_E_NOT_IN_CTL", "Сертификат не найден в списке доверия сертификатов." },
    { 0x8009202B, "CRYPT_E_NO_TRUSTED_SIGNER", "Не найден доверенный подписывающий." },

    { 0x80093000, "CRYPT_E_OSS_ERROR", "OSS Certificate encode/decode error code base. See asn1code.h." },

    { 0x80100001, "SCARD_F_INTERNAL_ERROR", "Внутренняя ошибка подсистемы смарт-карт." },
    { 0x80100002, "SCARD_E_CANCELLED", "Действие было отменено требование SCardCancel." },
    { 0x80100003, "SCARD_E_INVALID_HANDLE", "Указан неверный дескриптор." },
    { 0x80100004, "SCARD_E_INVALID_PARAMETER", "Один или несколько параметров неверны." },
    { 0x80100005, "SCARD_E_INVALID_TARGET", "Неверные сведения о запуске в реестре." },
    { 0x80100006, "SCARD_E_NO_MEMORY", "Недостаточно памяти для выполнения команды." },
    { 0x80100007, "SCARD_F_WAITED_TOO_LONG", "Превышено время ожидания внутреннего таймера." },
    { 0x80100008, "SCARD_E_INSUFFICIENT_BUFFER", "Буфер для возвращаемых данных слишком мал." },
    { 0x80100009, "SCARD_E_UNKNOWN_READER", "Указанное имя считывателя не распознано." },
    { 0x8010000A, "SCARD_E_TIMEOUT", "Истекло время заданного пользователем тайм-аута." },
    { 0x8010000B, "SCARD_E_SHARING_VIOLATION",
        "Смарт-карта недоступна, так как используется другими подключениями." },
    { 0x8010000C, "SCARD_E_NO_SMARTCARD",
        "Для выполнения операции требуется наличие в считывателе смарт-карты" },
    { 0x8010000D, "SCARD_E_UNKNOWN_CARD", "Указанное имя смарт-карты не распознано." },
    { 0x8010000E, "SCARD_E_CANT_DISPOSE", "Система не смогла выполнить требуемое действие со смарт-картой." },
    { 0x8010000F, "SCARD_E_PROTO_MISMATCH", "Запрошенные протоколы несовместимы с протоколом смарт-карты." },
    { 0x80100010, "SCARD_E_NOT_READY", "Считыватель или смарт-карта не готовы принимать команды." },
    { 0x80100011, "SCARD_E_INVALID_VALUE", "Одно или несколько значений параметров неверны." },
    { 0x80100012, "SCARD_E_SYSTEM_CANCELLED",
        "Действие отменено системой, возможно, при завершении сеанса." },
    { 0x80100013, "SCARD_F_COMM_ERROR", "Обнаружена внутренняя ошибка связи." },
    { 0x80100014, "SCARD_F_UNKNOWN_ERROR", "Обнаружена внутренняя ошибка по неизвестной причине." },
    { 0x80100015, "SCARD_E_INVALID_ATR", "Получена неверная строка ATR." },
    { 0x80100016, "SCARD_E_NOT_TRANSACTED", "Попытка завершить несуществующую транзакцию." },
    { 0x80100017, "SCARD_E_READER_UNAVAILABLE", "Указанный считыватель сейчас недоступен." },
    { 0x80100018, "SCARD_P_SHUTDOWN", "Операция прервана для завершения работы служебного приложения." },
    { 0x80100019, "SCARD_E_PCI_TOO_SMALL", "Буфер запроса PCI слишком мал." },
    { 0x8010001A, "SCARD_E_READER_UNSUPPORTED",
        "Драйвер считывателя не удовлетворяет минимальным требованиям." },
    { 0x8010001B, "SCARD_E_DUPLICATE_READER", "Драйвер считывателя не создал уникальное имя считывателя." },
    { 0x8010001C, "SCARD_E_CARD_UNSUPPORTED", "Смарт-карта не удовлетворяет минимальным требованиям." },
    { 0x8010001D, "SCARD_E_NO_SERVICE", "Менеджер ресурсов смарт-карты не запущен." },
    { 0x8010001E, "SCARD_E_SERVICE_STOPPED", "Менеджер ресурсов смарт-карты был остановлен." },
    { 0x8010001F, "SCARD_E_UNEXPECTED", "Произошла непредвиденная ошибка смарт-карты." },
    { 0x80100020, "SCARD_E_ICC_INSTALLATION", "Не найден основной провайдер смарт-карты." },
    { 0x80100021, "SCARD_E_ICC_CREATEORDER", "Запрошенный порядок создания объектов не поддерживается." },
    { 0x80100022, "SCARD_E_UNSUPPORTED_FEATURE", "Смарт-карта не поддерживает запрошенную функцию." },
    { 0x80100023, "SCARD_E_DIR_NOT_FOUND", "Указанный каталог на смарт-карте не существует." },
    { 0x80100024, "SCARD_E_FILE_NOT_FOUND", "Указанный файл на смарт-карте не существует." },
    { 0x80100025, "SCARD_E_NO_DIR", "Указанный путь не является каталогом." },
    { 0x80100026, "SCARD_E_NO_FILE", "Указанный путь не является файлом." },
    { 0x80100027, "SCARD_E_NO_ACCESS", "Доступ к файлу запрещен." },
    { 0x80100028, "SCARD_E_WRITE_TOO_MANY", "На смарт-карте не хватает места для записи данных." },
    { 0x80100029, "SCARD_E_BAD_SEEK", "Ошибка при установке указателя файла на смарт-карте." },
    { 0x8010002A, "SCARD_E_INVALID_CHV", "Неверный PIN-код." },
    { 0x8010002B, "SCARD_E_UNKNOWN_RES_MNG",
        "Получен нераспознанный код ошибки от многоуровневого компонента." },
    { 0x8010002C, "SCARD_E_NO_SUCH_CERTIFICATE", "Запрошенный сертификат не существует." },
    { 0x8010002D, "SCARD_E_CERTIFICATE_UNAVAILABLE", "Не удалось получить запрошенный сертификат." },
    { 0x8010002E, "SCARD_E_NO_READERS_AVAILABLE", "Считыватель смарт-карт не найден." },
    { 0x8010002F, "SCARD_E_COMM_DATA_LOST", "При обмене со смарт-картой обнаружена потеря данных." },
    { 0x80100030, "SCARD_E_NO_KEY_CONTAINER",
        "Запрошенный ключевой контейнер на смарт-карте не существует." },
    { 0x80100031, "SCARD_E_SERVER_TOO_BUSY",
        "Менеджер ресурсов смарт-карты слишком занят для выполнения операции." },

    { 0x80100065, "SCARD_W_UNSUPPORTED_CARD",
        "Считыватель не может работать со смарт-картой из-за несовместимости ATR." },
    { 0x80100066, "SCARD_W_UNRESPONSIVE_CARD", "Смарт-карта не отвечает на сброс." },
    { 0x80100067, "SCARD_W_UNPOWERED_CARD",
        "На смарт-карту не подано питание, дальнейшая работа с картой невозможна." },
    { 0x80100068, "SCARD_W_RESET_CARD",
        "Смарт-карта была сброшена, общая информация о состоянии недействительна." },
    { 0x80100069, "SCARD_W_REMOVED_CARD", "Смарт-карта извлечена, дальнейшая работа с картой невозможна." },
    { 0x8010006A, "SCARD_W_SECURITY_VIOLATION", "Доступ запрещен из-за нарушения безопасности." },
    { 0x8010006B, "SCARD_W_WRONG_CHV", "Смарт-карта недоступна - указан неверный PIN-код." },
    { 0x8010006C, "SCARD_W_CHV_BLOCKED",
        "Смарт-карта недоступна - использованы все попытки ввода PIN-кода." },
    { 0x8010006D, "SCARD_W_EOF", "Достигнут конец файла на смарт-карте." },
    { 0x8010006E, "SCARD_W_CANCELLED_BY_USER", "Операция отменена пользователем." },
    { 0x8010006F, "SCARD_W_CARD_NOT_AUTHENTICATED", "PIN-код для доступа к смарт-карте не установлен." },
};

static_assert(std::size(kCodes) == 143, "every code of the known ranges has a row");

// The operating system's own messages for the plain system codes this layer raises; any other code
// has no message. Stored without the closing full stop, as the system's messages are shown.
struct SystemText {
    quint32 code;
    const char* text;
};

constexpr SystemText kSystemTexts[] = {
    { 2, "Не удается найти указанный файл" },
    { 5, "Отказано в доступе" },
    { 8, "Недостаточно памяти для обработки команды" },
    { 87, "Параметр задан неверно" },
    { 122, "Область данных, переданная системному вызову, слишком мала" },
    { 259, "Больше данных нет" },
    { 1223, "Операция была отменена пользователем" },
};

const CodeText* findCode(quint32 code)
{
    const auto it = std::lower_bound(std::begin(kCodes), std::end(kCodes), code,
        [](const CodeText& row, quint32 value) { return row.code < value; });
    return it != std::end(kCodes) && it->code == code ? it : nullptr;
}

QString systemMessage(quint32 code)
{
    for (const SystemText& row : kSystemTexts) {
        if (row.code == code)
            return QString::fromUtf8(row.text);
    }
    return {};
}

} // namespace

QString systemErrorText(quint32 code)
{
    return QStringLiteral("System Error.  Code: %1.\r\n%2").arg(qint32(code)).arg(systemMessage(code));
}

QString GetCryptoErrorName(quint32 code)
{
    const CodeText* row = findCode(code);
    return row ? QString::fromLatin1(row->name) : systemErrorText(code);
}

QString GetCryptoErrorText(quint32 code)
{
    const CodeText* row = findCode(code);
    return row ? QString::fromUtf8(row->text) : systemErrorText(code);
}

} // namespace platform::crypto

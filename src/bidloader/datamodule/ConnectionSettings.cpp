/*
 * Turns the two ini files into the settings for the service locator, and a failed locator request
 * into advice for the user. readConnectionSettings takes the proxy permission and the locator kind
 * from the program's file first, because they decide which file gives the proxy and whether an
 * address list is read at all. splitDelimitedText breaks that list into addresses, while
 * locateErrorMessage stands apart and works from its own table.
 */
#include "bidloader/datamodule/ConnectionSettings.h"

#include "platform/IniFile.h"

#include <array>

namespace {

using pathloader::TPathLoader;

const QString pathLoaderSection = QStringLiteral("PathLoader");
const QString proxySection = QStringLiteral("Proxy");

// Numbers other than 1 and 2, such as the 0 read for a missing key, give the default kind.
TPathLoader::TPathLoaderURLType urlType(int number)
{
    switch (number) {
    case 1: return TPathLoader::plLocal;
    case 2: return TPathLoader::plCustom;
    default: return TPathLoader::plDefault;
    }
}

soap::TProxySettings readProxy(const platform::IniFile& ini)
{
    return { ini.readString(proxySection, QStringLiteral("ProxyServer")),
        ini.readString(proxySection, QStringLiteral("ProxyUser")),
        ini.readString(proxySection, QStringLiteral("ProxyPassword")) };
}

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

// The quoted item starting at `at` (a quote); `at` ends after its closing quote, or at the end
// when the quote is never closed.
QString quotedItem(const QString& text, qsizetype& at)
{
    QString item;
    ++at;
    while (at < text.size()) {
        const QChar c = text.at(at++);
        if (c != u'"') {
            item.append(c);
        } else if (at < text.size() && text.at(at) == u'"') {
            // In "a""b" the second quote is followed by a third, so one quote joins the item and
            // both are passed, giving a"b.
            item.append(c);
            ++at;
        } else {
            break;
        }
    }
    return item;
}

struct LocateAdvice {
    int status;
    const char16_t* text;
};

// Tested in this order when only the text names the status.
constexpr std::array<LocateAdvice, 4> locateAdvice { {
    { 403, u"Доступ запрещен! Установите режим защищенного соединения!" },
    { 404, u"Сервер не найден" },
    { 503, u"Сервис не доступен" },
    { 407, u"Требуется авторизация на proxy-сервере" },
} };

} // namespace

ConnectionSettings readConnectionSettings(
    const QString& programIniFile, const std::function<QString()>& userIniFile)
{
    const platform::IniFile program(programIniFile);
    ConnectionSettings settings;
    settings.MenuID = program.readString(pathLoaderSection, QStringLiteral("MenuID"));
    settings.AllowSetProxy = program.readBool(pathLoaderSection, QStringLiteral("AllowSetProxy"), true);
    settings.PathLoaderURLType
        = urlType(program.readInteger(pathLoaderSection, QStringLiteral("PathLoaderURLType"), 0));
    // A custom type with an empty address text still sets the optional, to an empty list.
    if (settings.PathLoaderURLType == TPathLoader::plCustom)
        settings.PathLoaderURL
            = splitDelimitedText(program.readString(pathLoaderSection, QStringLiteral("PathLoaderURL")));
    settings.proxy
        = settings.AllowSetProxy ? readProxy(platform::IniFile(userIniFile())) : readProxy(program);
    return settings;
}

QStringList splitDelimitedText(const QString& text)
{
    QStringList items;
    qsizetype at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && isBlank(text.at(at)))
            ++at;
    };
    skipBlanks();
    while (at < text.size()) {
        if (text.at(at) == u'"') {
            items.append(quotedItem(text, at));
        } else {
            // A ";" met here at once makes an empty item, so "a;;b" gives a, an empty item and b.
            const qsizetype start = at;
            while (at < text.size() && text.at(at).unicode() > ' ' && text.at(at) != u';')
                ++at;
            items.append(text.mid(start, at - start));
        }
        skipBlanks();
        if (at < text.size() && text.at(at) == u';') {
            // Only a ";" that is the last character adds the item: "a;" gives two items, "a; "
            // gives one.
            if (at + 1 == text.size())
                items.append(QString());
            ++at;
            skipBlanks();
        }
    }
    return items;
}

QString locateErrorMessage(int httpStatus, const QString& text)
{
    for (const LocateAdvice& advice : locateAdvice) {
        // A known status alone decides: 500 with a text holding 404 returns the text unchanged.
        // Without one, a text naming both 403 and 404 gets the 403 advice.
        if (httpStatus > 0 ? httpStatus == advice.status : text.contains(QString::number(advice.status)))
            return QString::fromUtf16(advice.text);
    }
    return text;
}

#include "bidloader/DataModComponents.h"

#include "platform/Settings.h"

#include <QObject>
#include <QVariant>

#include <utility>

namespace datamod {
namespace {

using platform::Setting;
using platform::Settings;

using Properties = std::initializer_list<std::pair<const char*, QVariant>>;

// A component of the connect sequence. The component classes take these settings through
// properties of the same names; until a class is in place a named object holds them.
QObject* component(QObject* owner, const char* name, Properties properties)
{
    auto* object = new QObject(owner);
    object->setObjectName(QLatin1String(name));
    for (const auto& [property, value] : properties)
        object->setProperty(property, value);
    return object;
}

// The service-location language by its enumerator name: English only for "en".
QString pathLoaderLanguage()
{
    return Settings::string(Setting::ComponentLanguage) == QLatin1String("en") ? QStringLiteral("plEnglish")
                                                                               : QStringLiteral("plRussian");
}

// The locator kind by its enumerator name; an unknown number counts as the default kind.
QString pathLoaderUrlType()
{
    switch (Settings::integer(Setting::PathLoaderURLType)) {
    case 1: return QStringLiteral("plLocal");
    case 2: return QStringLiteral("plCustom");
    default: return QStringLiteral("plDefault");
    }
}

} // namespace

QObject* createPathLoader(QObject* owner)
{
    return component(owner, "PathLoader1",
        {
            { "Caption", Settings::string(Setting::PathLoaderCaption) },
            { "ConnectionDelay", Settings::integer(Setting::PathLoaderConnectionDelay) },
            { "AllowSetProxy", Settings::value(Setting::PathLoaderAllowSetProxy).toBool() },
            { "SoftwareID", Settings::string(Setting::SoftwareID) },
            { "PathLoaderURLType", pathLoaderUrlType() },
            { "Language", pathLoaderLanguage() },
        });
}

QObject* createUpdateComp(QObject* owner)
{
    return component(owner, "UpdateComp1",
        {
            { "SoftwareID", Settings::string(Setting::SoftwareID) },
            { "Language", Settings::string(Setting::ComponentLanguage) },
        });
}

QObject* createClientLogin(QObject* owner)
{
    return component(owner, "ClientLogin1",
        {
            { "Caption", Settings::string(Setting::ClientLoginCaption) },
            { "SoftwareID", Settings::string(Setting::SoftwareID) },
        });
}

QObject* createMessageBoard(QObject* owner)
{
    return component(owner, "MessageBoard1",
        {
            { "Caption", Settings::string(Setting::MessageBoardCaption) },
            { "SoftwareID", Settings::string(Setting::SoftwareID) },
        });
}

} // namespace datamod

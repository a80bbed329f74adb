/*
 * Builds the four components of the connect sequence and fills them from platform::Settings before
 * handing them out. Each factory goes through component(), which does the construction and naming,
 * and then sets the values that its type takes. The path loader and the update check read the same
 * language setting, so the two agree.
 */
#include "bidloader/datamodule/DataModComponents.h"

#include "components/login/ClientLogin.h"
#include "components/noticeboard/zkrMessageBoard.h"
#include "components/pathloader/zkrPathLoader.h"
#include "components/update/Novex.h"
#include "platform/Settings.h"

namespace datamod {
namespace {

using platform::Setting;
using platform::Settings;

// Passes the owner to the component's constructor and sets the object name, by which Qt's
// findChild can look it up. The name must be Latin-1 text.
template<class Component> Component* component(QObject* owner, const char* name)
{
    auto* made = new Component(owner);
    made->setObjectName(QLatin1String(name));
    return made;
}

bool englishComponents()
{
    // The match is exact, so "EN" or an empty setting selects Russian.
    return Settings::string(Setting::ComponentLanguage) == QLatin1String("en");
}

// An unknown number counts as the default kind.
pathloader::TPathLoader::TPathLoaderURLType pathLoaderUrlType()
{
    switch (Settings::integer(Setting::PathLoaderURLType)) {
    case 1: return pathloader::TPathLoader::plLocal;
    case 2: return pathloader::TPathLoader::plCustom;
    default: return pathloader::TPathLoader::plDefault;
    }
}

} // namespace

pathloader::TPathLoader* createPathLoader(QObject* owner)
{
    auto* loader = component<pathloader::TPathLoader>(owner, "PathLoader1");
    loader->setCaption(Settings::string(Setting::PathLoaderCaption));
    loader->setConnectionDelay(Settings::integer(Setting::PathLoaderConnectionDelay));
    loader->setAllowSetProxy(Settings::value(Setting::PathLoaderAllowSetProxy).toBool());
    loader->setSoftwareID(Settings::string(Setting::SoftwareID));
    // Only the kind is set here; no addresses are given, even for the custom kind.
    loader->setPathLoaderURLType(pathLoaderUrlType());
    loader->setLanguage(
        englishComponents() ? pathloader::TPathLoader::plEnglish : pathloader::TPathLoader::plRussian);
    return loader;
}

update::TUpdateComp* createUpdateComp(QObject* owner)
{
    auto* check = component<update::TUpdateComp>(owner, "UpdateComp1");
    check->setSoftwareID(Settings::string(Setting::SoftwareID));
    check->setLanguage(englishComponents() ? update::TUpdateComp::en : update::TUpdateComp::ru);
    return check;
}

login::TClientLogin* createClientLogin(QObject* owner)
{
    auto* signIn = component<login::TClientLogin>(owner, "ClientLogin1");
    signIn->setCaption(Settings::string(Setting::ClientLoginCaption));
    signIn->setSoftwareID(Settings::string(Setting::SoftwareID));
    return signIn;
}

noticeboard::TMessageBoard* createMessageBoard(QObject* owner)
{
    auto* board = component<noticeboard::TMessageBoard>(owner, "MessageBoard1");
    board->setCaption(Settings::string(Setting::MessageBoardCaption));
    board->setSoftwareID(Settings::string(Setting::SoftwareID));
    return board;
}

} // namespace datamod

/*
 * Fills the folder pair from the platform's documents and cache locations.
 */
#include "updater/UpdaterFolders.h"

#include "platform/SpecialFolders.h"

UpdaterFolders UpdaterFolders::standard()
{
    return { platform::SpecialFolders::documents(), platform::SpecialFolders::cache() };
}

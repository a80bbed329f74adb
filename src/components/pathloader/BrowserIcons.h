#pragma once

#include "components/pathloader/zkrPathLoaderCommon.h"

#include <QIcon>

namespace pathloader {

// A small badge standing for a browser in the proxy import menu: a coloured disc with the browser's
// initial, drawn here so that no outside picture is needed.
QIcon browserIcon(TBrowserKind kind);

} // namespace pathloader

#pragma once

#include "components/updatercommandline/UpdaterCommandLine.h"

#include <QStringList>

#include <optional>

// The parameters of this run: the ten arguments (without the program name) and the proxy password,
// which is taken out of the environment at once so that nothing started later inherits it.
std::optional<UpdaterCommandLine> readNovexParameters(const QStringList& arguments);

// Novex's program block: reads its parameters before anything else sees them and ends at once,
// without a window, when they are not right.
int runNovex(int argc, char* argv[]);

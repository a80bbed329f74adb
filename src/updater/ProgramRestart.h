#pragma once

#include <QString>

// Starts the program file without parameters, detached, from its folder. Novex never raises
// rights: when it runs as root on behalf of another user (sudo, pkexec), the program runs as that
// user. The answer is whether it started; reason says why not.
bool restartProgram(const QString& programFile, QString* reason);

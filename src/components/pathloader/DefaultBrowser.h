#pragma once

#include "components/pathloader/BrowserFolders.h"

#include <QString>

namespace pathloader {

// The desktop entry (for example "firefox-esr.desktop") that opens "http" links: the first installed
// entry of "x-scheme-handler/http" under "[Default Applications]", searching the mimeapps.list files
// in the order of the XDG MIME applications rules. Empty when none is set or installed.
QString defaultBrowserDesktopId(const BrowserFolders& folders);

// The full path of an installed desktop entry, searched in the XDG application folders; empty when the
// entry is not installed.
QString desktopEntryPath(const BrowserFolders& folders, const QString& desktopId);

// The program that a desktop entry starts: the first word of its "Exec" line (double quotes and their
// backslash escapes honoured). A bare name is looked up in the program search path; when it is not
// found there the bare name is returned. Empty when the entry or its "Exec" line is missing.
QString desktopEntryProgram(const QString& entryPath);

} // namespace pathloader

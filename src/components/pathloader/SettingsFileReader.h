#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pathloader {

// Largest settings file of a browser or of the desktop that is read. Such files are small (a browser's
// preferences file rarely passes a megabyte); anything larger is not read at all, so a huge or endless
// file (a device, a runaway file) costs neither memory nor time.
inline constexpr qint64 kSettingsFileBound = 8 * 1024 * 1024;

// The whole content of a regular file of at most kSettingsFileBound bytes; nothing when the file is
// missing, is not a regular file, cannot be read or is larger than the bound.
std::optional<QByteArray> readSettingsFile(const QString& path);

} // namespace pathloader

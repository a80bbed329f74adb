#include "components/pathloader/SettingsFileReader.h"

#include <QFile>
#include <QFileInfo>

namespace pathloader {

std::optional<QByteArray> readSettingsFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read one byte past the bound: the size on disk may change between the check and the read.
    QByteArray content = file.read(kSettingsFileBound + 1);
    if (content.size() > kSettingsFileBound || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}

} // namespace pathloader

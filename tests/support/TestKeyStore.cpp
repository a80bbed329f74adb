/*
 * Lays out a key store as plain files below one folder: providers.json lists the providers, a
 * container is a folder with optional key.pem, cert.der and keyspec files, and "my" holds
 * certificates with optional JSON links to containers. The public methods build on makeFolder and
 * writeFile, which create an entry and then set its mode. A failed step throws and leaves the
 * files written so far.
 */
#include "TestKeyStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <stdexcept>

namespace testsupport {
namespace {

void changeMode(const QString& path, int mode)
{
    // An explicit chmod gives the exact mode, whatever the process umask removed at creation.
    if (::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) != 0)
        throw std::runtime_error("test key store: cannot change the mode of " + path.toStdString());
}

} // namespace

TestKeyStore::TestKeyStore(const QString& folder)
    : m_folder(folder)
{
    makeFolder({});
}

QString TestKeyStore::makeFolder(const QString& relative) const
{
    const QString path = relative.isEmpty() ? m_folder : QDir(m_folder).filePath(relative);
    if (!QDir().mkpath(path))
        throw std::runtime_error("test key store: cannot create " + path.toStdString());
    // mkpath also succeeds for an existing folder, so a repeated call resets its mode to 0700.
    // Parents that mkpath creates on the way keep their default mode.
    changeMode(path, 0700);
    return path;
}

QString TestKeyStore::writeFile(const QString& relative, const QByteArray& bytes, int mode) const
{
    const QString path = QDir(m_folder).filePath(relative);
    const QString parent = QFileInfo(path).path();
    // An existing parent is left alone, so a mode that a test gave it with setMode survives this
    // write.
    if (!QFileInfo(parent).isDir())
        makeFolder(QDir(m_folder).relativeFilePath(parent));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("test key store: cannot write " + path.toStdString());
    file.close();
    changeMode(path, mode);
    return path;
}

void TestKeyStore::setMode(const QString& relative, int mode) const
{
    changeMode(relative.isEmpty() ? m_folder : QDir(m_folder).filePath(relative), mode);
}

void TestKeyStore::addProvider(const QString& name, quint32 type, const QString& providerFolder)
{
    m_providers.append(QJsonObject {
        { QStringLiteral("name"), name },
        { QStringLiteral("type"), static_cast<double>(type) },
        { QStringLiteral("folder"), providerFolder },
    });
    makeFolder(providerFolder);
    // Rewrites the whole list, so the file names the providers added so far through this object.
    writeFile(QStringLiteral("providers.json"), QJsonDocument(m_providers).toJson(), 0644);
}

QString TestKeyStore::addContainer(const QString& providerFolder, const QString& container,
    const TestKey* key, const TestCertificate* certificate, const QByteArray& pin, int keySpec)
{
    const QString relative = providerFolder + QLatin1Char('/') + container;
    makeFolder(relative);
    if (key)
        writeFile(relative + QStringLiteral("/key.pem"), key->privatePem(pin));
    if (certificate)
        writeFile(relative + QStringLiteral("/cert.der"), certificate->der(), 0644);
    // A missing keyspec file stands for 2; a keySpec of 1 writes the single character "1".
    if (keySpec != 2)
        writeFile(relative + QStringLiteral("/keyspec"), QByteArray::number(keySpec), 0644);
    return relative;
}

void TestKeyStore::addStoreCertificate(const QString& name, const TestCertificate& certificate,
    const QString& linkedContainer, quint32 linkedType, const QString& linkedProvider)
{
    makeFolder(QStringLiteral("my"));
    writeFile(QStringLiteral("my/") + name + QStringLiteral(".der"), certificate.der(), 0644);
    // Without a link, no JSON file is written, and one from an earlier call with the same name
    // stays.
    if (linkedContainer.isEmpty())
        return;
    const QJsonObject link {
        { QStringLiteral("container"), linkedContainer },
        { QStringLiteral("provider"), linkedProvider },
        { QStringLiteral("providerType"), static_cast<double>(linkedType) },
        { QStringLiteral("keySpec"), 2 },
    };
    writeFile(QStringLiteral("my/") + name + QStringLiteral(".json"), QJsonDocument(link).toJson(), 0644);
}

} // namespace testsupport

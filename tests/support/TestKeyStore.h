#pragma once

#include "TestPki.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>

namespace testsupport {

// A key-store folder made at test time: providers, key containers and "MY" store certificates,
// with the owner-only permissions the store asks for (folders 0700, key files 0600) unless a
// test changes them.
class TestKeyStore {
public:
    // The folder is created when missing.
    explicit TestKeyStore(const QString& folder);

    QString folder() const { return m_folder; }

    // Registers a provider whose containers live in the subfolder `providerFolder`.
    void addProvider(const QString& name, quint32 type, const QString& providerFolder);
    // A container of a provider; returns its full name ("<provider folder>/<container>"). Without a
    // key the container is empty; with a PIN the key is encrypted with it; keySpec 1 marks a
    // key-exchange key.
    QString addContainer(const QString& providerFolder, const QString& container, const TestKey* key,
        const TestCertificate* certificate = nullptr, const QByteArray& pin = {}, int keySpec = 2);
    // A certificate of the "MY" store, optionally linked to the container that holds its key.
    void addStoreCertificate(const QString& name, const TestCertificate& certificate,
        const QString& linkedContainer = {}, quint32 linkedType = 0, const QString& linkedProvider = {});

    // Writes a file below the store (for broken content) with the given permissions.
    QString writeFile(const QString& relative, const QByteArray& bytes, int mode = 0600) const;
    // Changes the permissions of a file or folder below the store ("" is the store itself).
    void setMode(const QString& relative, int mode) const;

private:
    QString makeFolder(const QString& relative) const;

    QString m_folder;
    QJsonArray m_providers;
};

} // namespace testsupport

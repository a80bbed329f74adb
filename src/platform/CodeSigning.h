#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace platform {

// A signed file that failed verification; the message says why.
class CodeSigningError : public Error {
public:
    using Error::Error;
};

// The verified payload of a signed file, in a private folder (0700) of its own that is removed
// with this object.
class VerifiedPayload {
public:
    explicit VerifiedPayload(std::unique_ptr<QTemporaryDir> folder, QString path)
        : m_folder(std::move(folder))
        , m_path(std::move(path))
    {
    }
    const QString& path() const { return m_path; }
    QString folder() const { return m_folder->path(); }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
};

// Code signing of downloaded programs. A signed file is
//   payload || CMS (DER, detached over the payload, with the signer's certificate)
//           || u32le(length of the CMS) || "NXSIG\0\1\0".
// A file is accepted only when the CMS verifies over the payload, the signer chains (any purpose)
// to a certificate of the trust folder, and the signer's certificate carries the code-signing
// extended key usage.
class CodeSigning {
public:
    static QByteArray trailerMagic();
    static constexpr int TrailerSize = 12;
    // The largest signature block accepted, checked before it is read.
    static constexpr quint32 SignatureBound = 1024 * 1024;

    // Verifies signedFile and writes its payload, executable by its owner only, as payloadName into
    // a new private folder under parentFolder. The bytes verified are the bytes of the written
    // copy, so the file cannot change between the check and its use. Throws CodeSigningError.
    static std::unique_ptr<VerifiedPayload> extractVerified(const QString& signedFile,
        const QString& trustFolder, const QString& parentFolder, const QString& payloadName);
};

} // namespace platform

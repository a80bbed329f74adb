#pragma once

#include "components/signature/TCertInfo.h"
#include "components/signature/TContainerInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace signature {

class TSimpleSignVerify;

// Signs a buffer or a file with a certificate the user picks: lists the usable certificates,
// lets the user choose when there are several, asks for the container's password and signs
// through the signing core. With dialogs it belongs on the user-interface thread; in silent mode
// the caller sets the container name and the password.
class TSignED : public QObject {
    Q_OBJECT
public:
    explicit TSignED(QObject* AOwner = nullptr);
    ~TSignED() override;

    QString About() const;
    void setAbout(const QString&) { } // the text is fixed

    QString Password; // the container's password; keeps its last value between calls
    bool SilentMode = false;
    TSimpleSignVerify* SimpleSignVerify = nullptr; // not owned

    QString ContainerNameAsContId() const { return FContainerNameAsContId; }
    void setContainerNameAsContId(const QString& value);

    // The detached signature of the whole buffer goes to msSignature and the signer's certificate
    // into CertificateInfo. False when the user cancels a dialog: nothing is signed then. A signing
    // time that is not null moves on by the whole seconds spent in the dialogs.
    bool SignBuffer(const QByteArray& msText, QByteArray& msSignature, TCertInfo& CertificateInfo,
        const QDateTime& dtSigningTime);
    // The same for the contents of a file.
    bool SignFile(const QString& sFileName, QByteArray& msSignature, TCertInfo& CertificateInfo,
        const QDateTime& dtSigningTime);

    // The held record, when there is one.
    const TContainerInfo* heldContainer() const { return FContainerInfo.get(); }

public slots:
    // One second spent in the dialogs.
    void SigningTimerTimer();

private:
    bool ChooseSigner();
    bool AskContainerPassword(const QString& ContainerName);
    void CheckSimpleSignVerify() const;
    QWidget* dialogOwner() const;

    std::unique_ptr<TContainerInfo> FContainerInfo;
    QString FContainerNameAsContId;
    int FSigningSeconds = 0;
};

} // namespace signature

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace signature {

// The provider type under which the local crypto service's certificates are listed.
inline constexpr quint32 ServiceProviderType = 99999;

// A certificate of a signing identity: the container's own, else the one found in the "MY"
// store, else none.
struct TCertEncodedData {
    bool IsAvailable = false;
    QString CertName;
    QByteArray CertEncodedData;
    quint32 CertEncodedSize = 0;
};

// One signing identity of the container list: a key container, or a certificate of the local
// crypto service (ProviderType 99999). A value: a worker gets its own copy.
class TContainerInfo {
public:
    QString ContainerName;
    QString FQCN;
    bool IsPasswordSet = false;
    QString ProviderName;
    quint32 ProviderType = 0;
    QString CertContName;
    QString CertStorName;
    quint32 KeySpecification = 0;
    // The container's key is encrypted: signing needs its PIN.
    bool IsKeyEncrypted = false;

    // Replace the stored certificate when there are bytes.
    void LoadCertAsCertCont(const void* Buffer, quint32 iSize);
    void LoadCertAsCertStor(const void* Buffer, quint32 iSize);

    const QByteArray& CertContData() const { return FCertContData; }
    const QByteArray& CertStorData() const { return FCertStorData; }
    bool IsCertInCont() const { return !FCertContData.isEmpty(); }
    bool IsCertInStor() const { return !FCertStorData.isEmpty(); }
    TCertEncodedData CertData() const;

private:
    QByteArray FCertContData;
    QByteArray FCertStorData;
};

// One line of the container list: its text and the identity it stands for.
struct TContainerListItem {
    QString Text;
    TContainerInfo Info;
};
using TContainerList = QList<TContainerListItem>;

// The filters of the container list.
enum TSignContainerList { coListWithCert, coListWithoutCert, coListAll, coListOnlyContainerCert };

} // namespace signature

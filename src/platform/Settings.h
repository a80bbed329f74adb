#pragma once

#include <QString>
#include <QVariant>

#include <QList>

#include <limits>

namespace platform {

// Every value that is configuration rather than code, each with its default. Read from the section
// "[Settings]" of the program's ini file; tests set values through set() and put the defaults back
// with resetToDefaults(). Keys are listed once in docs/configuration.md.
// clang-format off
enum class Setting {
    SoftwareID,             // application identifier sent to every exchange service
    LocatorHost,            // host name of the service locator (first default locator address)
    LocatorAddress,         // IP address of the service locator (second default locator address)
    LocalLocatorHost,       // locator in the local network (URL type "local")
    SupportMail,            // support mail address of the connection dialog
    CryptoServiceHost,      // address literal of the local crypto service
    CryptoServicePort,      // its TCP port
    CryptoServiceAllowRemoteHost, // whether the crypto service may be at an address other than loopback
    CryptoSendTimeoutMs,    // send time-out of one crypto-service call
    CryptoReceiveTimeoutMs, // receive time-out of one crypto-service call
    CryptoCallDeadlineMs,   // total deadline of one crypto-service call
    CryptoFrameBound,       // largest crypto-service reply accepted, bytes
    IdCardReaderUrl,        // identity-card reader service
    IdCardReplyBound,       // largest identity-card reader reply accepted, bytes
    IdCardDeadlineMs,       // total deadline of one identity-card signature, the user's time at the reader included
    KeyStoreFolder,         // folder of the key store (providers, containers, "MY" certificates)
    OutsideCryptoLibrary,   // file name or path of the outside crypto library
    InstallerTrustFolder,   // folder of the certificates trusted to sign installers
    UserRootsFolder,        // root certificates the current user's chain engine trusts
    MachineRootsFolder,     // root certificates the local machine's chain engine trusts
    RevocationCacheFolder,  // revocation lists held for chain checks ("*.crl"), never fetched
    SoapTimeoutMs,          // inactivity time-out of a SOAP call
    SoapDeadlineMs,         // total deadline of a SOAP call
    InflateBound,           // largest inflated SOAP response, bytes
    SoapResponseBound,      // largest SOAP response body received, bytes
    SoapElementBound,       // most elements read from one SOAP response
    DownloadBound,          // largest installer download, bytes
    InstallerTimeoutMs,     // longest an installer may run before it is stopped
    WorkbookFileBound,      // largest workbook file read, bytes
    WorkbookPartBound,      // largest part of an .xlsx workbook after decompression, bytes
    WorkbookRowBound,       // most rows read from the sheet of a workbook
    WorkbookStringBound,    // most entries of the shared-string table of an .xlsx workbook
    // Properties of the connect-sequence components that the data module sets at creation.
    PathLoaderCaption,         // caption of the service-location dialog
    PathLoaderConnectionDelay, // seconds before the service-location dialog shows its progress
    PathLoaderAllowSetProxy,   // whether the user may edit the proxy in the service-location dialog
    PathLoaderURLType,         // which locators are asked: 0 defaults, 1 local network, 2 custom list
    ComponentLanguage,         // "ru" or "en": language of service location and the version check
    ClientLoginCaption,        // caption of the sign-in dialog
    MessageBoardCaption,       // caption of the notice board
};
// clang-format on

struct SettingInfo {
    Setting id;
    const char* key;
    QVariant defaultValue;
    // The smallest number the ini file may give; a smaller one is a setting error that keeps the
    // default.
    qint64 minimum = std::numeric_limits<qint64>::min();
};

class Settings {
public:
    static QVariant value(Setting id);
    static QString string(Setting id) { return value(id).toString(); }
    static int integer(Setting id) { return value(id).toInt(); }
    static qint64 int64(Setting id) { return value(id).toLongLong(); }

    static void set(Setting id, const QVariant& value);
    static void resetToDefaults();

    // Takes every key present in the section "[Settings]" of the ini file. A missing file or
    // section, a missing key, a value of the wrong type and a number below the key's minimum keep
    // what was there (the default), with a warning.
    static void load(const QString& iniPath);

    static const QList<SettingInfo>& table();
    static const SettingInfo& info(Setting id);
};

} // namespace platform

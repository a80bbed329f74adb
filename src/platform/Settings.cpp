/*
 * Holds the configuration as a fixed table of defaults with a mutex-guarded hash of overrides on
 * top. A lookup tries the overrides first and falls back to the table. load() walks the table,
 * converts the ini text to the type of each row's default and hands accepted values to set(),
 * which other code may also call directly. The store is shared by the whole process, and lookups
 * return copies, so a change is seen only by lookups made after it.
 */
#include "platform/Settings.h"

#include "platform/FormatSettings.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QStandardPaths>

#include <limits>
#include <optional>
#include <stdexcept>

namespace platform {
namespace {

// The generic data location carries no application name, so the program's own subfolder is added
// here. The path is computed when the table is first built and stays fixed from then on; the
// folder is not created.
QString appDataFolder(const char* name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QLatin1String("Harvella/") + QLatin1String(name));
}

// The type of a default decides how load() reads its key: 49018 makes an int setting, a qint64
// makes a 64-bit one. The cast comes before the multiplication because 2 * 1024 * 1024 * 1024 is
// 2147483648, one more than an int holds. A fourth value is the row's minimum.
QList<SettingInfo> makeTable()
{
    // clang-format off
    return {
        {Setting::SoftwareID, "SoftwareID", QStringLiteral("{7D3B2E51-4C1A-4F0E-9B6A-2F58C1D0A9E4}")},
        {Setting::LocatorHost, "LocatorHost", QStringLiteral("locator.exchange.local")},
        {Setting::LocatorAddress, "LocatorAddress", QStringLiteral("127.0.0.1")},
        {Setting::LocalLocatorHost, "LocalLocatorHost", QStringLiteral("locator")},
        {Setting::SupportMail, "SupportMail", QStringLiteral("support@exchange.local")},
        {Setting::CryptoServiceHost, "CryptoServiceHost", QStringLiteral("127.0.0.1")},
        {Setting::CryptoServicePort, "CryptoServicePort", 49018},
        {Setting::CryptoServiceAllowRemoteHost, "CryptoServiceAllowRemoteHost", false},
        // The service's time-outs are whole seconds: less than one second cannot be honoured.
        {Setting::CryptoSendTimeoutMs, "CryptoSendTimeoutMs", 300000, 1000},
        {Setting::CryptoReceiveTimeoutMs, "CryptoReceiveTimeoutMs", 600000, 1000},
        // Zero or less would leave the call, connecting included, without any limit.
        {Setting::CryptoCallDeadlineMs, "CryptoCallDeadlineMs", 600000, 1000},
        {Setting::CryptoFrameBound, "CryptoFrameBound", 16 * 1024 * 1024},
        {Setting::IdCardReaderUrl, "IdCardReaderUrl", QStringLiteral("http://localhost:8084/sign_kta_cms")},
        {Setting::IdCardReplyBound, "IdCardReplyBound", 1024 * 1024},
        {Setting::IdCardDeadlineMs, "IdCardDeadlineMs", 300000, 1000},
        {Setting::KeyStoreFolder, "KeyStoreFolder", appDataFolder("keystore")},
        {Setting::OutsideCryptoLibrary, "OutsideCryptoLibrary", QStringLiteral("AvCryptMail")},
        {Setting::InstallerTrustFolder, "InstallerTrustFolder", appDataFolder("trust")},
        {Setting::UserRootsFolder, "UserRootsFolder", appDataFolder("roots")},
        {Setting::MachineRootsFolder, "MachineRootsFolder", QStringLiteral("/etc/harvella/roots")},
        {Setting::RevocationCacheFolder, "RevocationCacheFolder", appDataFolder("crlcache")},
        {Setting::SoapTimeoutMs, "SoapTimeoutMs", 60000},
        {Setting::SoapDeadlineMs, "SoapDeadlineMs", 300000},
        {Setting::InflateBound, "InflateBound", qint64(256) * 1024 * 1024},
        {Setting::SoapResponseBound, "SoapResponseBound", qint64(256) * 1024 * 1024},
        {Setting::SoapElementBound, "SoapElementBound", qint64(4) * 1000 * 1000},
        {Setting::DownloadBound, "DownloadBound", qint64(2) * 1024 * 1024 * 1024},
        {Setting::InstallerTimeoutMs, "InstallerTimeoutMs", 1800000},
        {Setting::WorkbookFileBound, "WorkbookFileBound", qint64(64) * 1024 * 1024},
        {Setting::WorkbookPartBound, "WorkbookPartBound", qint64(64) * 1024 * 1024},
        {Setting::WorkbookRowBound, "WorkbookRowBound", qint64(100000)},
        {Setting::WorkbookStringBound, "WorkbookStringBound", qint64(1000000)},
        {Setting::PathLoaderCaption, "PathLoaderCaption", QStringLiteral("Кварис ")},
        {Setting::PathLoaderConnectionDelay, "PathLoaderConnectionDelay", 3},
        {Setting::PathLoaderAllowSetProxy, "PathLoaderAllowSetProxy", true},
        {Setting::PathLoaderURLType, "PathLoaderURLType", 2},
        {Setting::ComponentLanguage, "Language", QStringLiteral("ru")},
        {Setting::ClientLoginCaption, "ClientLoginCaption", QStringLiteral("Кварис")},
        {Setting::MessageBoardCaption, "MessageBoardCaption", QStringLiteral("Доска объявлений ЗОКР")},
    };
    // clang-format on
}

// The ini text of a value as the type of the key's default; nothing when it does not fit.
std::optional<QVariant> typedValue(const QString& text, const QVariant& defaultValue)
{
    switch (defaultValue.typeId()) {
    case QMetaType::QString: return QVariant(text);
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const auto number = FormatSettings::textToInt(text);
        if (!number)
            return std::nullopt;
        if (defaultValue.typeId() == QMetaType::LongLong)
            return QVariant(*number);
        // An int key refuses what the cast below would change: 3000000000 is above 2147483647, so
        // it does not fit. A LongLong key has already returned.
        if (*number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
            return std::nullopt;
        return QVariant(static_cast<int>(*number));
    }
    case QMetaType::Bool: {
        const auto number = FormatSettings::textToInt(text);
        if (!number)
            return std::nullopt;
        return QVariant(*number != 0);
    }
    // A default of another type is a mistake in the table, not in the user's file, so it throws
    // instead of being reported as a bad value.
    default: throw std::logic_error("setting of a type the ini file cannot hold");
    }
}

Q_LOGGING_CATEGORY(lcSettings, "harvella.settings")

struct Store {
    QMutex mutex;
    // Keyed by the enum's integer value; a setting without an entry here has its table default.
    QHash<int, QVariant> overrides;
};

Store& store()
{
    // Built on the first call, which C++ makes thread-safe, so the store is ready even for code
    // that runs during static initialisation.
    static Store s;
    return s;
}

} // namespace

const QList<SettingInfo>& Settings::table()
{
    // Never changed once built, so it is read without a lock and info() can return references to
    // its rows.
    static const QList<SettingInfo> table = makeTable();
    return table;
}

const SettingInfo& Settings::info(Setting id)
{
    for (const SettingInfo& row : table()) {
        if (row.id == id)
            return row;
    }
    // A setting added to the enum but not to makeTable() ends here as soon as it is looked up
    // without an override.
    throw std::logic_error("setting without a row in the settings table");
}

QVariant Settings::value(Setting id)
{
    {
        // The value is copied into the result while the lock is held, because a set() or
        // resetToDefaults() on another thread may invalidate the iterator right after.
        QMutexLocker lock(&store().mutex);
        const auto it = store().overrides.constFind(static_cast<int>(id));
        if (it != store().overrides.constEnd())
            return *it;
    }
    return info(id).defaultValue;
}

void Settings::set(Setting id, const QVariant& value)
{
    QMutexLocker lock(&store().mutex);
    // Replaces an earlier override. Type and minimum are not checked here; load() does that before
    // it calls, and a direct caller has to pass a fitting value itself.
    store().overrides.insert(static_cast<int>(id), value);
}

void Settings::load(const QString& iniPath)
{
    static const QString section = QStringLiteral("Settings");
    // No lock is held across the loop: set() takes the mutex for each value, and QMutex is not
    // recursive. Another thread may therefore see a file that is half applied.
    const IniFile ini(iniPath);
    for (const SettingInfo& row : table()) {
        const QString key = QLatin1String(row.key);
        // Skipping an absent key leaves an earlier override alone, so a second file changes only
        // the keys it contains.
        if (!ini.valueExists(section, key))
            continue;
        const auto value = typedValue(ini.readString(section, key), row.defaultValue);
        if (!value) {
            qCWarning(lcSettings, "%s: [Settings] %s is not a number; the default is kept",
                qPrintable(iniPath), row.key);
            continue;
        }
        // The minimum itself is allowed: with 1000, the text "1000" is taken and "999" is refused.
        // Strings have no number to compare.
        if (value->typeId() != QMetaType::QString && value->toLongLong() < row.minimum) {
            qCWarning(lcSettings, "%s: [Settings] %s is below %lld; the default is kept", qPrintable(iniPath),
                row.key, static_cast<long long>(row.minimum));
            continue;
        }
        set(row.id, *value);
    }
}

void Settings::resetToDefaults()
{
    QMutexLocker lock(&store().mutex);
    store().overrides.clear();
}

} // namespace platform

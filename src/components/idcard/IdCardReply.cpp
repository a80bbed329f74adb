#include "components/idcard/IdCardReply.h"

#include "components/idcard/IdCardError.h"
#include "components/idcard/IdCardStatusText.h"
#include "platform/FormatSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace idcard {
namespace {

// The status as text, the way the reply's value reads: a number in decimal, a string as it stands,
// null or a missing status as "-99".
QString statusTextOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null: return QString::number(idCardMissingStatus);
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::abs(number) < 1e18)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: break;
    }
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// The status text as a 32-bit integer (decimal, or hexadecimal after "$" or "0x").
int statusFromText(const QString& text)
{
    const std::optional<qint64> number = platform::FormatSettings::textToInt(text);
    if (number && *number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max())
        return int(*number);
    // A status that long is no status; the message shows its beginning only.
    constexpr int shown = 64;
    const QString quoted = text.size() > shown ? text.left(shown) + QChar(0x2026) : text;
    throw IdCardError(QStringLiteral("«%1» не является допустимым целым числом").arg(quoted));
}

} // namespace

QString noSignatureText()
{
    return QStringLiteral("Не удалось получить выработанную подпись");
}

QString readIdCardReply(const QByteArray& reply)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw IdCardError(noSignatureText());
    const QJsonObject object = document.object();

    const int status = statusFromText(statusTextOf(object.value(QLatin1String("error"))));
    if (status != idCardSuccessStatus)
        throw IdCardError(IdCardStatusText(status));

    const QJsonValue signature = object.value(QLatin1String("sig"));
    if (!signature.isString())
        throw IdCardError(noSignatureText());
    return signature.toString();
}

} // namespace idcard

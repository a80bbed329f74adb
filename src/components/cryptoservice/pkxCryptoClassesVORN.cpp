/*
 * Builds the one-line caption of a certificate from its subject, validity period and issuer. Both
 * dates go through shortDate, so they follow the program-wide format settings in force at the time
 * of the call.
 */
#include "components/cryptoservice/pkxCryptoClassesVORN.h"

#include "components/cryptoservice/pkxTimeManager.h"
#include "platform/FormatSettings.h"

namespace cryptoservice {
namespace {

// The zero date is shown as the day it stands for.
QString shortDate(const QDateTime& value)
{
    return platform::FormatSettings::global().dateToText(value.isNull() ? zeroDate() : value.date());
}

} // namespace

QString TCertificateInfo::CertSubjectName() const
{
    QString name = SubjectCommonName;
    // An empty organisation drops the brackets as well, so the period follows the common name
    // directly.
    if (!SubjectOrganizationName.isEmpty())
        name += QStringLiteral(" (") + SubjectOrganizationName + QLatin1Char(')');
    return name + QStringLiteral(" на период с ") + shortDate(ValidFrom) + QStringLiteral(" по ")
        + shortDate(ValidTo) + QLatin1Char(' ') + IssuerCommonName;
}

} // namespace cryptoservice

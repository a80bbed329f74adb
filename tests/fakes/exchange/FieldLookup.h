#pragma once

#include <QString>
#include <QVariantMap>

namespace fakeexchange {

// The value of that parameter or field, its name compared without regard to case (the exchange
// reads names that way); invalid when there is none.
inline QVariant fieldValue(const QVariantMap& values, const QString& name)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    }
    return {};
}

} // namespace fakeexchange

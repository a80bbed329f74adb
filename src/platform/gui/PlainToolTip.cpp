#include "platform/gui/PlainToolTip.h"

namespace platform {

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Rich text on purpose, so the escapes are read back as the characters they stand for; "pre"
    // keeps the plain tooltip's lines, unwrapped.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace platform

#pragma once

#include <QStringList>

namespace pathloader {

// Placeholders of the advice lines: the first locator address and the support mail link.
inline constexpr char16_t kAdviceUrl[] = u"%URL%";
inline constexpr char16_t kAdviceMail[] = u"%MAIL%";

// The advice the connection dialog gives for a failure with `code` (an HTTP status, -1 when the
// locator refused, 0 otherwise). A user who may not set the proxy is only sent to support.
QStringList connectionAdvice(bool allowSetProxy, int code);

} // namespace pathloader

#pragma once

#include <QString>

namespace idcard {

// The status word the reader service returns when the card signed the data (the ISO/IEC 7816-4
// success status 0x9000).
inline constexpr int idCardSuccessStatus = 0x9000;

// The status the reply reading gives a reply without a status.
inline constexpr int idCardMissingStatus = -99;

// The Russian text of a failure status of the identity-card reader service; a status without a
// text of its own gives "Неизвестная ошибка, код " and the status in decimal. Never fails.
QString IdCardStatusText(int status);

} // namespace idcard

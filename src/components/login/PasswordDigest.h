#pragma once

#include <QString>

namespace login {

// What a password sign-in sends in place of the password: the MD5 digest of the password in the
// Windows Cyrillic code page (a character it cannot hold counts as "?"), as 32 upper-case
// hexadecimal digits in digest order. The server keeps digests of that form. The digest is as good
// as the password: the caller wipes it after use.
QString passwordDigest(const QString& password);

} // namespace login

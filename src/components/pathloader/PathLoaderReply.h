#pragma once

#include <QString>
#include <QStringList>

#include "platform/Error.h"

namespace pathloader {

// A locator reply that cannot give the chosen connection's four service addresses. Its text is the
// one shown to the user.
class PathLoaderReplyError : public platform::UserError {
public:
    using UserError::UserError;
};

// The lines of a text split the way a string list takes its text: at CR LF, CR or LF, where a
// final line break ends the last line instead of starting an empty one. An empty text has none.
QStringList textLines(const QString& text);

// The captions of the offered connections: the lines of the reply's Menu text.
QStringList menuCaptions(const QString& menu);

// The service base URLs of the connection at `index` (captioned `caption`): that line of the
// reply's Paths text, split at its TABs, in the order base, update, sign-in, notices. A reply
// without that line, or with fewer than four URLs on it, raises PathLoaderReplyError.
QStringList connectionPaths(const QString& paths, int index, const QString& caption);

} // namespace pathloader

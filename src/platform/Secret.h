#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Overwrites a secret's characters in place (a password, a PIN, a key's text), then empties it.
// The buffer is wiped where it is, even while other strings share it (a line edit's text and the
// copy read from it): every holder of that buffer then sees zeros, so no copy of the secret that
// came from it is left behind. Strings without a buffer of their own (literals) are only emptied.
void wipe(QByteArray& secret);
void wipe(QString& secret);

// Wipes the secret it guards when it goes, on every way out of the scope.
template<class Text> class WipedOnExit {
public:
    explicit WipedOnExit(Text& secret)
        : m_secret(secret)
    {
    }
    ~WipedOnExit() { wipe(m_secret); }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

private:
    Text& m_secret;
};

} // namespace platform

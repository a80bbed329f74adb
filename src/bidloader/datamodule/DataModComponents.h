#pragma once

class QObject;

namespace login {
class TClientLogin;
}
namespace noticeboard {
class TMessageBoard;
}
namespace pathloader {
class TPathLoader;
}
namespace update {
class TUpdateComp;
}

// The components of the connect sequence that the data module owns, made with the values the data
// module gives them (captions, SoftwareID, connection delay, locator kind, language; see
// platform::Settings).
namespace datamod {

pathloader::TPathLoader* createPathLoader(QObject* owner); // "PathLoader1"
update::TUpdateComp* createUpdateComp(QObject* owner); // "UpdateComp1"
login::TClientLogin* createClientLogin(QObject* owner); // "ClientLogin1"
noticeboard::TMessageBoard* createMessageBoard(QObject* owner); // "MessageBoard1"

} // namespace datamod

#pragma once

class QObject;

// The components of the connect sequence that the data module owns, made with the settings the
// data module gives them (captions, SoftwareID, connection delay, locator kind, language; see
// platform::Settings). The settings are set as the components' properties of the same names.
namespace datamod {

QObject* createPathLoader(QObject* owner); // "PathLoader1"
QObject* createUpdateComp(QObject* owner); // "UpdateComp1"
QObject* createClientLogin(QObject* owner); // "ClientLogin1"
QObject* createMessageBoard(QObject* owner); // "MessageBoard1"

} // namespace datamod

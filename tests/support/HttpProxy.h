#pragma once

#include "HttpServer.h"

namespace testsupport {

// One request as the proxy saw it: what was asked, the credentials it carried (decoded as UTF-8)
// and whether they were accepted.
struct ProxyVisit {
    QByteArray method;
    QByteArray target; // an absolute URI, or "host:port" for CONNECT
    bool credentialsSent = false;
    QString user;
    QString password;
    bool authorised = false;
};

// An HTTP proxy for tests on its own thread (see LoopbackServer). It demands Basic authentication
// with the given user and password (read as UTF-8, so Cyrillic credentials work) and answers 407
// with a Proxy-Authenticate challenge otherwise. Accepted requests with an absolute URI are
// forwarded to their origin in origin form (without the proxy's own fields); CONNECT opens a
// tunnel, so TLS to the origin passes through untouched. Each visit is logged.
class HttpProxy : public HttpServer {
public:
    HttpProxy(const QString& user, const QString& password);
    ~HttpProxy() override;

    WaitableLog<ProxyVisit>& visits() { return m_visits; }

    // The value of a Proxy-Authorization field for these credentials, encoded as UTF-8.
    static QByteArray basicAuthorization(const QString& user, const QString& password);

protected:
    void dispatch(ServerConnection* connection, const HttpRequest& request) override;

private:
    void forward(ServerConnection* connection, const HttpRequest& request);
    void tunnel(ServerConnection* connection, const HttpRequest& request);

    const QString m_user;
    const QString m_password;
    WaitableLog<ProxyVisit> m_visits;
};

} // namespace testsupport

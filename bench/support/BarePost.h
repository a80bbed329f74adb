#pragma once

// The floor of the benchmarks that time calls to the exchange: one libcurl handle, kept across posts
// as the client keeps its own, posting the bytes the client posted (its header lines, taken from a
// test double's log of one of its requests, and a body) on the kept connection or on a new one each
// time. Header-only: a benchmark that includes it links libcurl and the test support.

#include "support/HttpMessage.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <curl/curl.h>

namespace bench {

class BarePost {
public:
    BarePost(const QUrl& url, const testsupport::HttpRequest& sent, bool newConnection)
        : m_body(sent.body)
    {
        for (const auto& [name, value] : sent.headers.fields()) {
            // libcurl writes these itself, as it does for the client.
            if (name.compare("Host", Qt::CaseInsensitive) == 0
                || name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                continue;
            m_lines.append(name + ": " + value);
        }
        m_lines.append("Expect:");
        for (const QByteArray& line : std::as_const(m_lines))
            m_headers = curl_slist_append(m_headers, line.constData());
        setUrl(url);
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
        curl_easy_setopt(m_easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(m_easy, CURLOPT_POST, 1L);
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, keepAnswer);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, &m_answer);
        curl_easy_setopt(m_easy, CURLOPT_FRESH_CONNECT, long(newConnection));
    }
    ~BarePost()
    {
        curl_easy_cleanup(m_easy);
        curl_slist_free_all(m_headers);
    }
    BarePost(const BarePost&) = delete;
    BarePost& operator=(const BarePost&) = delete;

    void setUrl(const QUrl& url)
    {
        m_url = url.toEncoded();
        curl_easy_setopt(m_easy, CURLOPT_URL, m_url.constData());
    }

    // The answer of the last post.
    const QByteArray& answer() const { return m_answer; }

    // Posts the body of the request it was made from.
    void post() { post(m_body); }

    // Posts that body with the request's header lines; the body must outlive the call.
    void post(const QByteArray& body)
    {
        m_answer.clear();
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        long status = 0;
        if (curl_easy_perform(m_easy) != CURLE_OK
            || curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200
            || m_answer.isEmpty())
            qFatal("the bare POST failed (status %ld)", status);
    }

private:
    static size_t keepAnswer(char* data, size_t, size_t size, void* answer)
    {
        static_cast<QByteArray*>(answer)->append(data, qsizetype(size));
        return size;
    }

    CURL* m_easy = curl_easy_init();
    QByteArray m_url;
    QByteArray m_body;
    QList<QByteArray> m_lines;
    curl_slist* m_headers = nullptr;
    QByteArray m_answer;
};

} // namespace bench

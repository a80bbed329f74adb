#pragma once

#include "HttpMessage.h"

#include <QByteArray>

namespace testsupport {

// What a test HTTP server does with one request: answer (with a status, fields and a body, sent at
// once, chunked, late or slowly, possibly cut off), close the connection without answering, or
// never answer at all. Built fluently:
//   HttpReply::ok(xml, "text/xml; charset=utf-8").delayed(200).truncatedAfter(10)
struct HttpReply {
    enum class Kind { Answer, CloseWithoutAnswer, NeverAnswer, ResetWithoutAnswer };
    // What follows a body cut short: an orderly close, a reset, or silence with the connection open.
    enum class Cut { Close, Reset, Stall };

    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray reason; // empty: the usual phrase for the status
    HttpHeaders headers;
    QByteArray body;
    int chunkSize = 0; // > 0: the body goes chunked, in pieces of this size
    bool closeDelimited = false; // no length at all: the body ends when the connection closes
    int delayMs = 0; // before anything is sent
    int dripBytes = 0; // > 0: the body is sent this many bytes at a time ...
    int dripIntervalMs = 0; // ... with this pause between the pieces
    qsizetype cutAfter = -1; // >= 0: only this many body bytes (as they travel) are sent, then ...
    Cut cut = Cut::Close; // ... this happens
    bool closeAfter = false; // close the connection after this answer

    static HttpReply ok(const QByteArray& body = {}, const QByteArray& contentType = "text/plain");
    static HttpReply withStatus(
        int status, const QByteArray& body = {}, const QByteArray& contentType = "text/plain");
    static HttpReply redirect(int status, const QByteArray& location);
    static HttpReply closeWithoutAnswer();
    static HttpReply resetWithoutAnswer();
    static HttpReply neverAnswer();

    HttpReply& header(const QByteArray& name, const QByteArray& value);
    HttpReply& chunked(int pieceSize);
    HttpReply& untilClose();
    HttpReply& delayed(int ms);
    HttpReply& drip(int bytesPerStep, int intervalMs);
    HttpReply& truncatedAfter(qsizetype bodyBytes);
    HttpReply& resetAfter(qsizetype bodyBytes);
    // Sends that much of the body and then nothing more, keeping the connection open (a peer that
    // stops answering mid-transfer, for read time-outs).
    HttpReply& stallAfter(qsizetype bodyBytes);
    HttpReply& thenClose();

    // The head (status line and fields, including the framing fields) as sent.
    QByteArray head() const;
    // The body as it travels (chunk framing included), before any cut.
    QByteArray encodedBody() const;
};

// The usual reason phrase of a status ("Not Found" for 404).
QByteArray reasonPhrase(int status);

} // namespace testsupport

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

// What the fake backend answers to one request. A plain reply is sent whole
// with a Content-Length; a streamed reply (server-sent events) writes its
// chunks one by one and then closes the connection.
struct FakeReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Seconds to wait before anything is written.
    double delay = 0;
    // Write `body` as raw bytes (after `delay`), then abort the connection.
    bool drop = false;

    bool streamed = false;
    std::vector<QByteArray> chunks;
    // Seconds between two chunks.
    double chunkGap = 0;
    // Abort the connection after this many chunks instead of ending cleanly.
    int dropAfterChunks = -1;

    static FakeReply json(const QJsonObject &object, int status = 200);
    static FakeReply error(int status, const QString &message, const QString &code = {});
    static FakeReply raw(int status, const QByteArray &body,
                         const QByteArray &contentType = "text/html");
    // The connection breaks in the middle of the reply. (A connection closed
    // before any byte is retried by the client's network library on a fresh
    // connection, so the break comes after the head.)
    static FakeReply dropped(double delay = 0);
    // A server-sent event stream: one "data: <json>" line per event.
    static FakeReply events(const std::vector<QJsonObject> &events, double gap = 0);
    // A stream of raw lines, each written with its own line break.
    static FakeReply lines(const std::vector<QByteArray> &lines, double gap = 0);
};

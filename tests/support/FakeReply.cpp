/*
 * Builds the kinds of reply by changing only the fields that differ from the defaults: JSON and
 * errors become a whole body, event streams become prepared chunks, and a broken reply becomes raw
 * bytes.
 */
#include "FakeReply.h"

#include <QJsonDocument>

FakeReply FakeReply::json(const QJsonObject &object, int status)
{
    FakeReply reply;
    reply.status = status;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

FakeReply FakeReply::error(int status, const QString &message, const QString &code)
{
    QJsonObject error { { QStringLiteral("message"), message } };
    if (!code.isEmpty())
        error.insert(QStringLiteral("code"), code);
    return json(QJsonObject { { QStringLiteral("error"), error } }, status);
}

FakeReply FakeReply::raw(int status, const QByteArray &body, const QByteArray &contentType)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

FakeReply FakeReply::dropped(double delay)
{
    FakeReply reply;
    reply.drop = true;
    reply.delay = delay;
    // The head promises 64 bytes but only the six of {"id": follow, so the client still expects
    // more when the connection breaks.
    reply.body
        = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n{\"id\":";
    return reply;
}

FakeReply FakeReply::events(const std::vector<QJsonObject> &events, double gap)
{
    std::vector<QByteArray> chunks;
    chunks.reserve(events.size());
    for (const auto &event : events)
        chunks.push_back("data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n");
    FakeReply reply;
    reply.contentType = "text/event-stream";
    reply.streamed = true;
    reply.chunks = std::move(chunks);
    reply.chunkGap = gap;
    return reply;
}

FakeReply FakeReply::lines(const std::vector<QByteArray> &lines, double gap)
{
    FakeReply reply;
    reply.contentType = "text/event-stream";
    reply.streamed = true;
    // Only one line break is added, while events() ends each event with a blank line. Here a
    // caller must pass an empty line to end an event.
    for (const auto &line : lines)
        reply.chunks.push_back(line + "\n");
    reply.chunkGap = gap;
    return reply;
}

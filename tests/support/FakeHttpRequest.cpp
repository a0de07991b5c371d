/*
 * Reads a stored request on demand: its body parsed as JSON, its token cut from the authorization
 * header.
 */
#include "FakeHttpRequest.h"

#include <QJsonDocument>

QJsonObject FakeHttpRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

QString FakeHttpRequest::bearer() const
{
    const QByteArray value = header("authorization");
    if (!value.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(value.mid(7));
}

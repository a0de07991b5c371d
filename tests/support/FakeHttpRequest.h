#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUrlQuery>

// One HTTP request as the fake backend received it, kept for read-back.
struct FakeHttpRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    // Header names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The body as a JSON object; an empty object when it is not one.
    QJsonObject json() const;
    // The token of an "Authorization: Bearer …" header, if any.
    QString bearer() const;
};

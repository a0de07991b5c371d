#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include <optional>

// A request built by AuthService, ready to send on any network access manager:
// the URL and headers, the method, and the JSON body when there is one.
struct BackendRequest {
    QNetworkRequest request;
    QByteArray method;
    std::optional<QByteArray> body;
};

#pragma once

#include "backend/GatewayFailure.h"

#include <QString>
#include <QUrl>

#include <expected>

// The checks of the backend origin setting. An origin is scheme, host and an
// optional port: "https" with a host, or plain "http" only for the exact hosts
// "localhost" and "127.0.0.1".
namespace GatewayOrigin {

QString builtIn();

[[nodiscard]] std::expected<QUrl, GatewayFailure> validate(const QString &text);

// The origin with `path` appended after exactly one "/".
QUrl endpoint(const QUrl &origin, const QString &path);

} // namespace GatewayOrigin

#pragma once

#include <QJsonValue>
#include <QString>

#include <expected>

// The backend's reply to the start of a browser sign-in: its transaction and
// the page to open. Other keys are ignored.
struct SignInStart {
    QString transaction;
    QString browserURL;

    [[nodiscard]] static std::expected<SignInStart, QString> fromJson(const QJsonValue &json);
};

#pragma once

#include "FakeBackend.h"

#include "async/Clock.h"
#include "backend/AuthService.h"
#include "model/adapters/AuthAdapter.h"
#include "store/Keychain.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include <expected>
#include <memory>

// The model's backend client, signed in with credentials the fake backend
// issued and saved in `keychain`, as after a completed browser sign-in.
inline std::expected<std::unique_ptr<AuthAdapter>, QString>
signedInBackend(FakeBackend &backend, Keychain &keychain, Clock &clock)
{
    auto service = std::make_unique<AuthService>(keychain, false,
                                                 [] { return QDateTime::currentDateTimeUtc(); });
    service->setBaseURL(backend.origin());
    const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
    if (!credentials)
        return std::unexpected(QStringLiteral("the fake backend's credentials do not parse"));
    const auto saved = QCoro::waitFor(service->save(*credentials));
    if (!saved)
        return std::unexpected(saved.error().description());
    return std::make_unique<AuthAdapter>(std::move(service), clock);
}

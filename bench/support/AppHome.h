#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

// A home of a benchmark's own for the real app: its settings, data and cache
// folders under `home`, its keyring entry under `keychainService`, and the
// backend it talks to. `pastGuide` starts it past the guide and the audio
// check, as a returning user.
inline QProcessEnvironment appEnvironment(const QTemporaryDir &home, const QString &keychainService,
                                          const QString &backendOrigin, bool pastGuide)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *folder : { "config/Tesrano", "data", "cache" })
        QDir().mkpath(home.filePath(QString::fromLatin1(folder)));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("TESRANO_KEYCHAIN_SERVICE"), keychainService);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QSettings settings(home.filePath(QStringLiteral("config/Tesrano/Tesrano.conf")),
                       QSettings::IniFormat);
    settings.setValue(QStringLiteral("gateway.base"), backendOrigin);
    if (pastGuide) {
        settings.setValue(QStringLiteral("onboarding.v2.complete"), true);
        settings.setValue(QStringLiteral("audioSetup.v1.complete"), true);
        settings.setValue(QStringLiteral("quickListeningConsent.v1"), true);
    }
    return env;
}

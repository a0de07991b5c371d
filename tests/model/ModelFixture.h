#pragma once

#include "FakeServices.h"
#include "SpyAppModel.h"

#include "async/VirtualClock.h"

#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// Fresh preferences, clock and services for one test case.
class ModelFixture {
public:
    ModelFixture();
    // Lets the background work of models already gone see that and end.
    ~ModelFixture();

    // Every stored preference, key to value as text.
    QMap<QString, QString> storedPreferences() const;
    void storePreferences(const QVariantMap &values);

    std::unique_ptr<SpyAppModel> makeModel(bool preview = false);

    QTemporaryDir directory;
    std::unique_ptr<QSettings> settings;
    VirtualClock clock;
    FakeServiceFactory services;
    FakeTaskbar taskbar;
};

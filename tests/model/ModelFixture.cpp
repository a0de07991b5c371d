/*
 * Gives a model test its own world: preferences in an INI file inside a temporary directory, and
 * models wired to the fixture's clock, settings, services and taskbar.
 */
#include "ModelFixture.h"

#include <QCoreApplication>

ModelFixture::ModelFixture()
    : settings(std::make_unique<QSettings>(directory.filePath(QStringLiteral("preferences.ini")),
                                           QSettings::IniFormat))
{
}

ModelFixture::~ModelFixture()
{
    // Runs the waiting events while the clock, settings and fakes still exist, as members are
    // destroyed after this body.
    QCoreApplication::processEvents();
}

QMap<QString, QString> ModelFixture::storedPreferences() const
{
    QMap<QString, QString> values;
    for (const QString &key : settings->allKeys())
        values.insert(key, settings->value(key).toString());
    return values;
}

void ModelFixture::storePreferences(const QVariantMap &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        settings->setValue(it.key(), it.value());
}

std::unique_ptr<SpyAppModel> ModelFixture::makeModel(bool preview)
{
    return std::make_unique<SpyAppModel>(
        AppModelEnvironment { clock, *settings, services, taskbar }, preview);
}

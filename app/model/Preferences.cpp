/*
 * Reads and writes typed values straight through the shared QSettings and keeps no copy, so a read
 * sees the latest write.
 */
#include "Preferences.h"

#include <QSettings>

QString Preferences::text(const QString &key, const QString &fallback) const
{
    const QVariant value = m_settings.value(key);
    // A value held as a bool or a list takes the default branch and gives the fallback.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return fallback;
    }
}

bool Preferences::flag(const QString &key) const
{
    return m_settings.value(key).toBool();
}

qint64 Preferences::integer(const QString &key) const
{
    bool ok = false;
    // Text such as "abc" clears ok, and so does an absent key; both then read as 0.
    const qint64 value = m_settings.value(key).toLongLong(&ok);
    return ok ? value : 0;
}

void Preferences::setText(const QString &key, const QString &value)
{
    m_settings.setValue(key, value);
}

void Preferences::setFlag(const QString &key, bool value)
{
    m_settings.setValue(key, value);
}

void Preferences::setInteger(const QString &key, qint64 value)
{
    m_settings.setValue(key, value);
}

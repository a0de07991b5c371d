#pragma once

#include <QDBusAbstractAdaptor>
#include <QObject>
#include <QStringList>

// A tray on the session bus, as desktop panels offer it: it owns the
// StatusNotifierWatcher name, so the app shows its status item there, and
// notes which items registered. Tests then read the item and click its
// menu over the bus, as the panel would.
class StatusNotifierHost final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    explicit StatusNotifierHost(QObject *owner);
    ~StatusNotifierHost() override;

    // False when the bus or the name is not available.
    bool start();

    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
    bool m_started = false;
};

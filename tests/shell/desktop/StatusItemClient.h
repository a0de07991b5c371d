#pragma once

#include <QString>
#include <QStringList>

// The tray's side of an app's status item on the session bus, read and
// clicked with gdbus as a desktop's panel would.
class StatusItemClient {
public:
    explicit StatusItemClient(QString item) : m_item(std::move(item)) { }

    QString property(const QString &name) const;
    // A left click on the icon, as the tray reports it.
    void activate();
    // Clicks the menu row with this label; false when there is none.
    bool click(const QString &label);
    // The menu's layout as last read by click().
    const QString &layout() const { return m_layout; }

private:
    QString call(const QStringList &arguments) const;

    QString m_item;
    QString m_layout;
};

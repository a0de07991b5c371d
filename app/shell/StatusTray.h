#pragma once

#include "shell/StatusMenuModel.h"

#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

class QAction;

// The status item: a tray icon with the status menu. The menu's rows are
// made once and updated in place, so a refresh never pulls an open menu
// away from the user.
class StatusTray final : public QObject {
    Q_OBJECT

public:
    // `brand` is the app's icon; a null icon gets a drawn stand-in.
    explicit StatusTray(QIcon brand, QObject *parent = nullptr);

    void show(const StatusMenuModel &model);
    void refresh(const StatusMenuModel &model);
    QMenu &menu() { return m_menu; }

    // The icon of the status item: the brand, with a red dot while audio is
    // taken in.
    static QImage iconImage(const QIcon &brand, bool recording, int size);

Q_SIGNALS:
    void actionChosen(StatusMenuAction action);
    // The icon itself was clicked.
    void activated();

private:
    QIcon m_brand;
    QSystemTrayIcon m_icon;
    QMenu m_menu;
    QList<QAction *> m_rows;
    bool m_recording = false;
};

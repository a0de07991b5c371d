#pragma once

#include "model/ShortcutAction.h"

#include <QWidget>

#include <map>

class KeyCap;

// The modifier cap beside the four arrow keys (up above left, down, right),
// always left to right. Pressing an arrow reports its movement action.
class MovementCluster : public QWidget {
    Q_OBJECT

public:
    explicit MovementCluster(QWidget *parent = nullptr);

    KeyCap *key(ShortcutAction action) const { return m_keys.at(action); }
    // Tooltips from the shortcut labels, the glyph where an action has none;
    // `movePrefix` ("Move assistant ") leads each key's accessible name.
    void sync(const std::map<ShortcutAction, QString> &labels, const QString &movePrefix);

signals:
    void pressed(ShortcutAction action);

private:
    std::map<ShortcutAction, KeyCap *> m_keys;
};

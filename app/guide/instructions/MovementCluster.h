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
    // Each arrow shows the key its action holds (`keys`), with the shortcut's
    // label as tooltip, the arrow's glyph where an action has none;
    // `movePrefix` ("Move assistant ") and the glyph name each key for
    // screen readers.
    void sync(const std::map<ShortcutAction, QString> &keys,
              const std::map<ShortcutAction, QString> &labels, const QString &movePrefix);

signals:
    void pressed(ShortcutAction action);

private:
    std::map<ShortcutAction, KeyCap *> m_keys;
    std::map<ShortcutAction, QString> m_glyphs;
};

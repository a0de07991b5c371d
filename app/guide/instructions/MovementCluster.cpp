/*
 * Shows a modifier cap beside four movement keys arranged as on a keyboard, and reports a click as
 * the action of its key. The constructor makes the keys from one table and stores them by action
 * together with their arrow glyphs; sync() then sets labels, tooltips and accessible names,
 * falling back on the glyph where nothing is given.
 */
#include "guide/instructions/MovementCluster.h"

#include "guide/instructions/KeyCap.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

namespace {

struct Arrow {
    ShortcutAction action;
    const char *glyph;
    const char *name;
};

// The order counts: left, down and right enter the lower row as listed here.
const std::array<Arrow, 4> arrows { {
    { ShortcutAction::up, "↑", "up" },
    { ShortcutAction::left, "←", "left" },
    { ShortcutAction::down, "↓", "down" },
    { ShortcutAction::right, "→", "right" },
} };

} // namespace

MovementCluster::MovementCluster(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("guide.movement"));
    // Keeps the left arrow on the left in a right-to-left interface.
    setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *modifiers = new KeyCap(QStringLiteral("Ctrl+Alt"), this);
    modifiers->setObjectName(QStringLiteral("guide.movement.modifiers"));
    modifiers->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(modifiers, 0, Qt::AlignVCenter);

    auto *keys = new QVBoxLayout;
    keys->setSpacing(4);
    auto *lower = new QHBoxLayout;
    lower->setSpacing(4);
    for (const Arrow &arrow : arrows) {
        auto *key = new KeyCap(QString::fromUtf8(arrow.glyph), this);
        key->setObjectName(QStringLiteral("guide.move.") + QString::fromLatin1(arrow.name));
        key->setCursor(Qt::PointingHandCursor);
        connect(key, &QAbstractButton::clicked, this,
                [this, action = arrow.action] { emit pressed(action); });
        // Both maps get the same actions, so the at() in sync() finds a glyph for each key.
        m_keys.emplace(arrow.action, key);
        m_glyphs.emplace(arrow.action, QString::fromUtf8(arrow.glyph));
        if (arrow.action == ShortcutAction::up)
            keys->addWidget(key, 0, Qt::AlignHCenter);
        else
            lower->addWidget(key);
    }
    // Comes after the loop, when the up key is already in the column, so this row lies below it.
    keys->addLayout(lower);
    row->addLayout(keys);
}

void MovementCluster::sync(const std::map<ShortcutAction, QString> &keys,
                           const std::map<ShortcutAction, QString> &labels,
                           const QString &movePrefix)
{
    for (const auto &[action, key] : m_keys) {
        const QString &glyph = m_glyphs.at(action);
        const auto held = keys.find(action);
        // If `keys` holds W for up, that cap reads W; an action missing from the map shows its
        // arrow.
        const QString text = held != keys.end() ? held->second : glyph;
        if (key->text() != text) {
            key->setText(text);
            key->updateGeometry();
        }
        const auto label = labels.find(action);
        key->setToolTip(label != labels.end() ? label->second : glyph);
        // Names the direction by its arrow, even when the cap shows another key. Nothing is put
        // between the two parts, so any space has to come with the prefix.
        key->setAccessibleName(movePrefix + glyph);
    }
}

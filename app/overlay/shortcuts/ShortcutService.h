#pragma once

#include "overlay/shortcuts/HotKeyBackend.h"
#include "overlay/shortcuts/KeyLabeler.h"

#include "model/ShortcutPort.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QSettings;

// The nine global shortcuts on Ctrl+Alt: registers them, hands each press to
// `action` on the main thread after the current event, keeps a label per
// action that follows the keyboard layout, and takes reassignments. Keys are
// stored under "shortcut.<action>" as logical key codes.
class ShortcutService : public QObject, public ShortcutPort {
    Q_OBJECT
public:
    static inline const QString emptyKeyMessage = QStringLiteral(
        "Enter a key shown by your current keyboard layout (for example A, Space, or ←).");
    static inline const QString takenKeyMessage
        = QStringLiteral("This key is already assigned to another Tesrano action.");

    // Registers every shortcut at once. In a Wayland session the backend's
    // display is XWayland's.
    ShortcutService(QSettings &settings, std::unique_ptr<HotKeyBackend> backend,
                    std::unique_ptr<KeyLabeler> labeler, bool waylandSession,
                    QObject *parent = nullptr);
    ~ShortcutService() override;

    std::map<ShortcutAction, QString> labels() const override { return m_labels; }
    // Registration failures of the last registration, or the last
    // reassignment error.
    QStringList conflicts() const override { return m_conflicts; }
    // The combinations the last registration could not take from a display,
    // as labels ("Ctrl+Alt+←", "Ctrl+Alt+Shift+←").
    QStringList unavailableKeys() const override { return m_unavailableKeys; }
    ShortcutReach reach() const override { return m_reach; }

    quint32 code(ShortcutAction action) const;
    QString keyLabel(quint32 code) const;

    void reassign(ShortcutAction action, const QString &key) override;
    void reset() override;

signals:
    // Labels or conflicts changed.
    void changed();

private:
    void registerAll();
    void dispatch(int id);
    void followLayout();

    QSettings &m_settings;
    std::unique_ptr<HotKeyBackend> m_backend;
    std::unique_ptr<KeyLabeler> m_labeler;
    std::map<ShortcutAction, QString> m_labels;
    QStringList m_conflicts;
    QStringList m_unavailableKeys;
    const bool m_waylandSession;
    ShortcutReach m_reach = ShortcutReach::everywhere;
    bool m_relabelQueued = false;
};

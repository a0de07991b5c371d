/*
 * Turns stored key codes into grabbed hot keys and hands each press on as an action. Start,
 * reassignment, reset and a layout switch all end in the same full registration, which drops the
 * old grabs, rebuilds labels, reach and refusals from the settings, and signals the change once.
 * The codes live in the settings, so a new one must be written before registering. Presses and
 * layout switches are put off to the event loop instead of being handled inside the backend's or
 * labeler's call.
 */
#include "overlay/shortcuts/ShortcutService.h"

#include "model/ShortcutDefaults.h"

#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

QString settingsKey(ShortcutAction action)
{
    return QStringLiteral("shortcut.") + toString(action);
}

// The key codes a typed key is looked for in.
constexpr quint32 searchedCodes = 128;

// What a person can act on instead of the X error code of a refused grab.
QString unavailableReason(int status)
{
    switch (status) {
    case HotKeyBackend::taken:
        return QStringLiteral("taken by another program");
    case HotKeyBackend::notOnKeyboard:
        return QStringLiteral("not on this keyboard");
    case HotKeyBackend::noDisplay:
        return QStringLiteral("no X11 display");
    default:
        return QStringLiteral("refused by the display server");
    }
}

} // namespace

ShortcutService::ShortcutService(QSettings &settings, std::unique_ptr<HotKeyBackend> backend,
                                 std::unique_ptr<KeyLabeler> labeler, bool waylandSession,
                                 QObject *parent)
    : QObject(parent), m_settings(settings), m_backend(std::move(backend)),
      m_labeler(std::move(labeler)), m_waylandSession(waylandSession)
{
    // Both hand-offs run after the current event, on the main thread; the
    // timers die with the service.
    m_backend->pressed
        = [this](int id) { QTimer::singleShot(0, this, [this, id] { dispatch(id); }); };
    m_labeler->layoutChanged = [this] { followLayout(); };
    connect(this, &ShortcutService::changed, this, [this] {
        if (onPublishedChange)
            onPublishedChange();
    });
    // This first change signal fires before a caller can connect to it, so the owner has to read
    // the initial state itself.
    registerAll();
}

ShortcutService::~ShortcutService()
{
    m_backend->releaseAll();
}

quint32 ShortcutService::code(ShortcutAction action) const
{
    bool numeric = false;
    const qlonglong stored = m_settings.value(settingsKey(action)).toLongLong(&numeric);
    // A missing entry and one that is not a number both fail the conversion and fall back to the
    // default key.
    return numeric ? static_cast<quint32>(stored) : ShortcutDefaults::keyCode(action);
}

QString ShortcutService::keyLabel(quint32 code) const
{
    // These keys are named by hand because their text, such as a blank or a control character,
    // would tell a reader nothing.
    switch (code) {
    case 49:
        return QStringLiteral("Space");
    case 36:
        return QStringLiteral("Return");
    case 123:
        return QStringLiteral("←");
    case 124:
        return QStringLiteral("→");
    case 126:
        return QStringLiteral("↑");
    case 125:
        return QStringLiteral("↓");
    default:
        break;
    }
    const QString text = m_labeler->keyText(code);
    const bool printable = !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control;
    });
    return printable ? text.toUpper() : QStringLiteral("Key %1").arg(code);
}

// Searches by the same labels the user sees, ignoring case, so "space" finds code 49 unless a
// lower code carries that label. The lowest matching code wins, and blank input skips the search.
void ShortcutService::reassign(ShortcutAction action, const QString &key)
{
    const QString typed = key.trimmed();
    std::optional<quint32> found;
    for (quint32 candidate = 0; !typed.isEmpty() && candidate < searchedCodes; ++candidate) {
        if (keyLabel(candidate).compare(typed, Qt::CaseInsensitive) == 0) {
            found = candidate;
            break;
        }
    }
    if (!found) {
        // The message replaces the list of conflicts, but the stored key and the current grabs
        // stay as they were.
        m_conflicts = { emptyKeyMessage };
        emit changed();
        return;
    }
    // The action itself is left out, so typing its present key again is accepted and simply
    // registers everything anew.
    const bool taken = std::any_of(
        allShortcutActions.begin(), allShortcutActions.end(),
        [&](ShortcutAction other) { return other != action && code(other) == *found; });
    if (taken) {
        m_conflicts = { takenKeyMessage };
        emit changed();
        return;
    }
    // The key stays stored even if the grab is then refused; the refusal shows up among the
    // conflicts.
    m_settings.setValue(settingsKey(action), *found);
    registerAll();
}

void ShortcutService::reset()
{
    for (ShortcutAction action : allShortcutActions)
        m_settings.remove(settingsKey(action));
    registerAll();
}

void ShortcutService::registerAll()
{
    // Old grabs go first, or a key that has moved to another action would still report its former
    // id.
    m_backend->releaseAll();
    m_conflicts.clear();
    m_unavailableKeys.clear();
    // Worked out afresh each time, so an earlier "nowhere" does not stick once a display can be
    // reached.
    m_reach = m_waylandSession ? ShortcutReach::x11Windows : ShortcutReach::everywhere;
    for (std::size_t index = 0; index < allShortcutActions.size(); ++index) {
        const ShortcutAction action = allShortcutActions[index];
        const quint32 key = code(action);
        m_labels[action] = QStringLiteral("Ctrl+Alt+") + keyLabel(key);
        for (const bool shift : { false, true }) {
            if (shift && !ShortcutDefaults::hasShiftVariant(action))
                continue;
            // The id carries both index and variant: index 4 gives 5 plain and 105 with Shift.
            // `dispatch` undoes this, which works for at most 99 actions.
            const int id = static_cast<int>(index) + (shift ? 101 : 1);
            const int status = m_backend->grab(key, shift, id);
            if (status == HotKeyBackend::granted)
                continue;
            if (status == HotKeyBackend::noDisplay) {
                // No other key would do better: nothing to reassign.
                m_reach = ShortcutReach::nowhere;
                m_conflicts.append(
                    QStringLiteral("%1: unavailable (%2).")
                        .arg(ShortcutDefaults::title(action), unavailableReason(status)));
                continue;
            }
            m_conflicts.append(
                QStringLiteral("%1: unavailable (%2). Reassign below.")
                    .arg(ShortcutDefaults::title(action), unavailableReason(status)));
            // Holds only keys that another choice could replace, with the Shift variant listed as
            // a combination of its own.
            m_unavailableKeys.append(
                (shift ? QStringLiteral("Ctrl+Alt+Shift+") : QStringLiteral("Ctrl+Alt+"))
                + keyLabel(key));
        }
    }
    emit changed();
}

void ShortcutService::dispatch(int id)
{
    // 105 % 100 - 1 gives index 4, and an id above 99 means Shift was held. Ids 0 and 100 give -1
    // and are dropped.
    const int index = id % 100 - 1;
    if (index < 0 || index >= static_cast<int>(allShortcutActions.size()))
        return;
    if (action)
        action(allShortcutActions[static_cast<std::size_t>(index)], id > 99);
}

void ShortcutService::followLayout()
{
    // A layout switch arrives as several X events; one registration covers them.
    if (m_relabelQueued)
        return;
    m_relabelQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before registering, so a layout change reported during the registration queues
        // another one and is not lost.
        m_relabelQueued = false;
        registerAll();
    });
}

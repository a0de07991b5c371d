#include "shell/ShortcutLaunchNote.h"

#include "model/AppModel.h"
#include "model/ShortcutReachNote.h"
#include "model/TakenShortcutsNote.h"

#include "SessionPhase.h"

ShortcutLaunchNote::ShortcutLaunchNote(AppModel &model, std::function<bool(const QString &)> fits,
                                       QObject *parent)
    : QObject(parent), m_model(model), m_fits(std::move(fits))
{
    connect(&model, &AppModel::shortcutsChanged, this, &ShortcutLaunchNote::refresh);
    connect(&model, &AppModel::localeChanged, this, &ShortcutLaunchNote::refresh);
    connect(&model, &AppModel::preparingListeningChanged, this, &ShortcutLaunchNote::refresh);
    connect(&model, &AppModel::phaseChanged, this, &ShortcutLaunchNote::refresh);
    // Stopping clears the line even when nothing runs, as a sign-in does; the
    // keys are still taken, so the note takes the free line again.
    connect(&model, &AppModel::listeningMessageChanged, this, [this] {
        if (m_model.listeningMessage().isEmpty())
            refresh();
    });
    refresh();
}

void ShortcutLaunchNote::refresh()
{
    const QString shown = m_model.listeningMessage();
    if (!shown.isEmpty() && shown != m_written)
        return;
    // While a session starts or runs, the line says what it does: the note
    // waits until it has ended, and the session's own clears of the line
    // change nothing.
    const bool sessionHoldsLine = m_model.preparingListening() || isActive(m_model.phase());
    const auto translate = [this](const QString &english, const QString &arabic) {
        return m_model.t(english, arabic);
    };
    m_written = sessionHoldsLine ? QString()
                                 : text(m_model.shortcuts().unavailableKeys(),
                                        m_model.shortcuts().reach(), m_fits, translate);
    // Every assignment redoes the panel, the same text too.
    if (m_written != shown)
        m_model.setListeningMessage(m_written);
}

QString ShortcutLaunchNote::text(const QStringList &taken, ShortcutReach reach,
                                 const std::function<bool(const QString &)> &fits,
                                 const TakenShortcutsNote::Translate &t)
{
    const QString reachNote = ShortcutReachNote::text(reach, ShortcutReachNote::Form::brief, t);
    if (taken.isEmpty())
        return reachNote;
    if (reachNote.isEmpty())
        return TakenShortcutsNote::fitted(taken, fits, t);
    // The keys to change come first; where the line has room, the reach
    // follows them.
    const auto withReach = [&](const QString &note) { return note + QLatin1Char(' ') + reachNote; };
    const QString both = withReach(TakenShortcutsNote::fitted(
        taken, [&](const QString &note) { return fits(withReach(note)); }, t));
    return fits(both) ? both : TakenShortcutsNote::fitted(taken, fits, t);
}

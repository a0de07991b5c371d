#include "shell/ShortcutLaunchNote.h"

#include "model/AppModel.h"
#include "model/TakenShortcutsNote.h"

ShortcutLaunchNote::ShortcutLaunchNote(AppModel &model, std::function<bool(const QString &)> fits,
                                       QObject *parent)
    : QObject(parent), m_model(model), m_fits(std::move(fits))
{
    connect(&model, &AppModel::shortcutsChanged, this, &ShortcutLaunchNote::refresh);
    connect(&model, &AppModel::localeChanged, this, &ShortcutLaunchNote::refresh);
    // Stopping clears the line even when nothing runs, as a sign-in does; the
    // keys are still taken, so the note takes the free line again.
    connect(&model, &AppModel::listeningMessageChanged, this, [this] {
        if (m_model.listeningMessage().isEmpty() && !m_written.isEmpty())
            refresh();
    });
    refresh();
}

void ShortcutLaunchNote::refresh()
{
    const QString shown = m_model.listeningMessage();
    if (!shown.isEmpty() && shown != m_written)
        return;
    m_written = TakenShortcutsNote::fitted(m_model.shortcuts().unavailableKeys(), m_fits,
                                           [this](const QString &english, const QString &arabic) {
                                               return m_model.t(english, arabic);
                                           });
    m_model.setListeningMessage(m_written);
}

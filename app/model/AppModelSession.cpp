#include "AppModel.h"

// Operations of the live session that the state model calls. Until the
// session lifecycle gives them their behaviour they do nothing, so shortcuts
// and the audio intake can already reach them.

void AppModel::pause() { }

void AppModel::resume() { }

void AppModel::stop() { }

void AppModel::handleCaptureFailure(AudioSourceFailure) { }

void AppModel::persistCurrent()
{
    if (!m_current || !m_repository)
        return;
    SessionRecord record = *m_current;
    record.duration = m_elapsed;
    saveRecordLater(m_lifetime, std::move(record));
}

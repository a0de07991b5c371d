/*
 * Keeps the audio check's result in step with the two permissions.
 */
#include "ListeningReadiness.h"

void ListeningReadiness::refresh(bool microphone, bool computerAudio)
{
    m_microphone = microphone;
    m_computerAudio = computerAudio;
    // Regaining a lost permission does not bring the result back; markTested has to run again.
    if (!(microphone && computerAudio))
        m_tested = false;
}

// Uses the permissions stored last, so refresh must come first; with either one missing the result
// becomes false.
void ListeningReadiness::markTested()
{
    m_tested = m_microphone && m_computerAudio;
}

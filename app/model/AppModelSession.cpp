#include "AppModel.h"

#include <utility>

// Drops an answer that was waiting for the conversation to settle: both the
// request queued for the next finished remark and one already under way.
void AppModel::cancelPendingAnswer()
{
    m_pendingAnswerNow = false;
    if (m_pendingAnswerTask)
        std::exchange(m_pendingAnswerTask, nullptr)->cancel();
}

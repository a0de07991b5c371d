/*
 * Aborts a network reply on request; the flag is set first because QNetworkReply::abort() emits
 * finished() before it returns.
 */
#include "backend/StreamCancellation.h"

void StreamCancellation::cancel()
{
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

void StreamCancellation::watch(QNetworkReply *reply)
{
    m_reply = reply;
    if (m_cancelled && m_reply)
        m_reply->abort();
}

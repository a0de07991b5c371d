/*
 * Remembers the first cancel and runs the callback at most once, even when that callback calls
 * cancel() again.
 */
#include "RequestCancellation.h"

void RequestCancellation::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (onCancel)
        onCancel();
}

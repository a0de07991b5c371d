/*
 * Both setFrame and a drag end in reportMove, which calls `events.moved` at once or counts the
 * report until deliverMoves drains it. Screen lookups read `connected` and `main` afresh on each
 * call. The show, hide and capture calls log their name before changing state.
 */
#include "FakeOverlayWindow.h"

void FakeOverlayWindow::setFrame(const QRect &frame)
{
    // Compared before m_frame is overwritten; a resize that keeps the top-left corner reports
    // nothing.
    const bool moved = frame.topLeft() != m_frame.topLeft();
    m_frame = frame;
    if (moved)
        reportMove();
}

std::optional<OverlayScreen> FakeOverlayWindow::mainScreen() const
{
    if (!main || *main >= connected.size())
        return std::nullopt;
    return connected.at(*main);
}

std::optional<OverlayScreen> FakeOverlayWindow::currentScreen() const
{
    for (const OverlayScreen &screen : connected) {
        if (screen.available.contains(m_frame.center()))
            return screen;
    }
    return std::nullopt;
}

void FakeOverlayWindow::orderFront()
{
    calls.append(QStringLiteral("orderFront"));
    visible = true;
}

void FakeOverlayWindow::orderOut()
{
    calls.append(QStringLiteral("orderOut"));
    visible = false;
}

void FakeOverlayWindow::setCaptureExclusion(bool on)
{
    calls.append(on ? QStringLiteral("exclude") : QStringLiteral("share"));
    excluded = on;
}

void FakeOverlayWindow::drag(QPoint position)
{
    setFrame({ position, m_frame.size() });
}

void FakeOverlayWindow::deliverMoves()
{
    // The count drops after the callback, so a move made inside it while reportsLater holds is
    // delivered by this loop too.
    for (; m_pendingMoves > 0; --m_pendingMoves) {
        if (events.moved)
            events.moved();
    }
}

void FakeOverlayWindow::setScreens(QList<OverlayScreen> screens)
{
    connected = std::move(screens);
    if (events.screensChanged)
        events.screensChanged();
}

void FakeOverlayWindow::reportMove()
{
    if (reportsLater) {
        ++m_pendingMoves;
        return;
    }
    if (events.moved)
        events.moved();
}

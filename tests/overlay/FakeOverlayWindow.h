#pragma once

#include "overlay/panel/OverlayWindowPort.h"

#include <QStringList>

#include <optional>

// A window that keeps the frame it is given, with screens a test sets. Like
// the window systems it reports a changed position through `events.moved`:
// at once, or, as X11 does, only when the test delivers the pending reports.
class FakeOverlayWindow final : public OverlayWindowPort {
public:
    QList<OverlayScreen> connected;
    // Index into `connected` of the main screen; none without one.
    std::optional<qsizetype> main = 0;
    bool reportsLater = false;
    bool visible = false;
    std::optional<bool> excluded;
    // Every call that shows, focuses or excludes, in order.
    QStringList calls;

    QRect frame() const override { return m_frame; }
    void setFrame(const QRect &frame) override;
    QList<OverlayScreen> screens() const override { return connected; }
    std::optional<OverlayScreen> mainScreen() const override;
    std::optional<OverlayScreen> currentScreen() const override;
    bool isVisible() const override { return visible; }
    void orderFront() override;
    void orderOut() override;
    void activate() override { calls.append(QStringLiteral("activate")); }
    void focusComposer() override { calls.append(QStringLiteral("focusComposer")); }
    void setCaptureExclusion(bool on) override;

    // The user drags the panel to `position`.
    void drag(QPoint position);
    void deliverMoves();
    void setScreens(QList<OverlayScreen> screens);

private:
    void reportMove();

    QRect m_frame;
    int m_pendingMoves = 0;
};

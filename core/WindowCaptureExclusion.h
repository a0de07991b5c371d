#pragma once

#include <QString>

#include <array>
#include <optional>

// Who may capture a window's contents. `readWrite` exists because a window
// can start out that way; the capture-exclusion rule never sets it.
enum class WindowSharingType { none = 0, readOnly = 1, readWrite = 2 };

// What became of an exclusion request on a window.
enum class CaptureExclusionOutcome {
    // Not requested: the window is shared read-only.
    notRequested,
    // Left out of this system's own screenshots only. X11 has no way to keep
    // other programs on the display from capturing a window.
    ownCaptureOnly,
};

// A window that the exclusion is applied to; the window layer keeps its
// sharing type and honours it in this system's own captures.
class CaptureExcludableWindow {
public:
    virtual ~CaptureExcludableWindow() = default;
    virtual void setSharingType(WindowSharingType type) = 0;
};

namespace WindowCaptureExclusion {

// Sets the sharing type to none when excluding and read-only otherwise, and
// tells how far the exclusion really reaches.
CaptureExclusionOutcome apply(bool exclude, CaptureExcludableWindow &window);

} // namespace WindowCaptureExclusion

inline constexpr std::array<WindowSharingType, 3> allWindowSharingTypes {
    WindowSharingType::none,
    WindowSharingType::readOnly,
    WindowSharingType::readWrite,
};

inline constexpr std::array<CaptureExclusionOutcome, 2> allCaptureExclusionOutcomes {
    CaptureExclusionOutcome::notRequested,
    CaptureExclusionOutcome::ownCaptureOnly,
};

QString toString(WindowSharingType type);
std::optional<WindowSharingType> windowSharingTypeFromString(const QString &text);
QString toString(CaptureExclusionOutcome outcome);
std::optional<CaptureExclusionOutcome> captureExclusionOutcomeFromString(const QString &text);

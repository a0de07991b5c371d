#pragma once

#include <QtGlobal>

#include <functional>

// System-wide hot keys on Ctrl+Alt, optionally with Shift.
class HotKeyBackend {
public:
    // Status of a grab that holds.
    static constexpr int granted = 0;
    // Statuses of a refused grab with a reason a person can act on: another
    // program holds the combination; the key is not on the keyboard; there
    // is no display to grab on (another platform plugin, or Wayland without
    // XWayland). Any other status is the windowing system's own error.
    static constexpr int taken = 10;
    static constexpr int notOnKeyboard = 2;
    static constexpr int noDisplay = -1;

    virtual ~HotKeyBackend() = default;

    // Releases every hot key grabbed so far.
    virtual void releaseAll() = 0;

    // Grabs Ctrl+Alt (+Shift) with the key at logical position `code`, reported
    // as `id` when pressed. Returns `granted`, or the status of the refusal.
    [[nodiscard]] virtual int grab(quint32 code, bool shift, int id) = 0;

    // Set by the owner; called with a grabbed key's id once per press (a held
    // key's repeats are not presses).
    std::function<void(int)> pressed;
};

#pragma once

#include <array>
#include <cstdint>
#include <optional>

// Who tells the app that the screen is locked: logind for the login session
// (its Lock and Unlock signals and its locked hint), or the desktop's screen
// saver.
enum class ScreenLockSource { session, screenSaver };

// The screen's locks, one for each source that reported one. A lock ends
// when its own source says so; another source's end leaves it. A locker may
// also end without a word, so a lock ends too when the user acts in the app
// and the system, asked then, does not say the screen is locked; a lock that
// began after the question stays, as its news is newer than the answer.
class ScreenLock {
public:
    bool held() const;
    void set(ScreenLockSource source, bool locked);

    // What a question about the lock asked now is about.
    std::uint64_t question() const { return m_reports; }
    // The system's answer to `question`: true only when something said the
    // screen is locked.
    void answer(std::uint64_t question, bool systemLocked);

private:
    // For each source that holds a lock, the report that began it.
    std::array<std::optional<std::uint64_t>, 2> m_since;
    std::uint64_t m_reports = 0;
};

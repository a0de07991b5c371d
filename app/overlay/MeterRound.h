#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// Gathers the level bars' changes into rounds, so that bars whose sources
// refresh a few milliseconds apart change in one repaint of the panel rather
// than one each: the two tracks' frames come in pairs, but the microphone and
// the computer's output keep clocks of their own, so the second frame of a
// pair often arrives after the panel painted the first.
//
// A change waits, a short while at most, for the other bars that changed
// lately, and only while their changes have been coming that close behind:
// how far apart the two clocks tick differs from device to device and from
// one start to the next, and a wait that ends without the other bar costs a
// wake and saves nothing. A bar on its own, or whose partner has gone quiet,
// shows at once. Times are seconds on a monotonic clock.
class MeterRound {
public:
    // Well under one frame of audio and one refresh of the display.
    static constexpr double longestWait = 0.01;
    // A bar that changed this lately, in the refresh before, is expected to
    // change again in this one: a meter refreshes after 0.08 s, at its
    // track's next frame. A bar whose level held still for a refresh is not
    // waited for again.
    static constexpr double expectedWithin = 0.15;
    // Two changes this close belong to the same refresh of the meters.
    static constexpr double sameRefresh = 0.04;

    enum class Step {
        // Nothing new to show.
        none,
        // Show release() now.
        show,
        // Show release() when the next change comes, or longestWait from now.
        wait,
    };

    explicit MeterRound(std::size_t bars);

    // Takes the levels the bars are to show from `now`.
    Step take(const std::vector<int> &levels, double now);
    // The levels to show, the changes held so far among them; begins the
    // next round.
    std::vector<int> release();

private:
    std::vector<int> m_levels;
    std::vector<bool> m_changed;
    std::vector<double> m_changedAt;
    // How far behind the first bar's change the last bar's came, in the
    // latest refresh that changed them all; unknown until one did.
    std::optional<double> m_lag;
};

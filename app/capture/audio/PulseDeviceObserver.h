#pragma once

#include <QString>

#include <functional>
#include <memory>

// Watches the sound server for changes of the devices a capture uses: the
// default source or sink becoming another one, or the default source or
// sink going away. Volume and mute changes are not reported.
//
// The handler is called on the sound server's thread; it must only hand the
// news on. A server that is not there yet, or goes away, is watched once it
// is there (a service manager starts it within moments), and defaults that
// came back under other names count as changed.
class PulseDeviceObserver {
public:
    explicit PulseDeviceObserver(std::function<void()> changed);
    ~PulseDeviceObserver();
    PulseDeviceObserver(const PulseDeviceObserver &) = delete;
    PulseDeviceObserver &operator=(const PulseDeviceObserver &) = delete;

    // Starts watching, at once or once the server is there; false only when
    // the watch's own thread cannot start.
    bool start();

    // While set, as while a session takes audio, a change is also found
    // where the server fails to tell of it (pipewire-pulse at times does),
    // within a few seconds.
    void watchClosely(bool closely);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

#pragma once

#include <QString>

#include <functional>
#include <memory>

// Watches the sound server for changes of the devices a capture uses: the
// default source or sink becoming another one, or the default source or
// sink going away. Volume and mute changes are not reported.
//
// The handler is called on the sound server's thread; it must only hand the
// news on. A server that cannot be reached reports nothing. A server that
// goes away is watched again once it is back (a service manager restarts it
// within moments), and defaults that came back under other names count as
// changed.
class PulseDeviceObserver {
public:
    explicit PulseDeviceObserver(std::function<void()> changed);
    ~PulseDeviceObserver();
    PulseDeviceObserver(const PulseDeviceObserver &) = delete;
    PulseDeviceObserver &operator=(const PulseDeviceObserver &) = delete;

    // Connects and starts watching; false when the server cannot be reached.
    bool start();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

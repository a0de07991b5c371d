#pragma once

// Whether the application shows in the taskbar.
class TaskbarPresencePort {
public:
    virtual ~TaskbarPresencePort() = default;

    virtual void setShownInTaskbar(bool shown) = 0;
};

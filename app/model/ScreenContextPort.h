#pragma once

// What the model needs of the screen-context service.
class ScreenContextPort {
public:
    virtual ~ScreenContextPort() = default;

    // Whether screen and computer-audio capture is allowed; never prompts.
    virtual bool captureAuthorized() const = 0;

    // Drops the held screenshot and cancels its expiry.
    virtual void clear() = 0;
};

#pragma once

#include <functional>

// Stops one running backend request from outside its task. The service that
// runs the request installs `onCancel`; a cancel before that is remembered and
// the service sees it through cancelled().
class RequestCancellation {
public:
    void cancel();
    bool cancelled() const { return m_cancelled; }

    std::function<void()> onCancel;

private:
    bool m_cancelled = false;
};

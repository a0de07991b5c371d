#pragma once

#include "capture/CaptureFailure.h"

#include <QRect>
#include <QString>

#include <expected>
#include <optional>
#include <vector>

// A top-level client window as the window manager lists it, with the
// properties its client set on it.
struct X11ClientWindow {
    quint32 id = 0;
    QString title;
    QRect geometry; // in root coordinates, pixels
    std::optional<qint64> processID;
    QString instanceName; // WM_CLASS, first part
    QString className; // WM_CLASS, second part
    bool viewable = false;
    bool desktop = false;

    bool operator==(const X11ClientWindow &) const = default;
};

// The windows of _NET_CLIENT_LIST, in its order. Windows that vanish while
// they are read are left out. Fails when the X server cannot be reached.
[[nodiscard]] std::expected<std::vector<X11ClientWindow>, PlatformError> readClientWindows();

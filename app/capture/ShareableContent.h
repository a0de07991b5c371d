#pragma once

#include <QRect>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// A running program that owns shareable windows, known by its process.
struct ShareableApplication {
    qint64 processID = 0;
    QString applicationName;
    // WM_CLASS of its windows, the X counterpart of an application identity.
    QString instanceName;
    QString className;

    bool operator==(const ShareableApplication &) const = default;
};

struct ShareableWindow {
    quint32 windowID = 0;
    QString title;
    QSizeF frame; // in device-independent points
    QRect geometry; // in root coordinates, pixels, when it was listed
    double pointPixelScale = 1;
    std::optional<ShareableApplication> owningApplication;

    bool operator==(const ShareableWindow &) const = default;
};

struct ShareableDisplay {
    quint32 displayID = 0;
    QString screenName;
    QRect geometry; // in device-independent points
    double pointPixelScale = 1;

    bool operator==(const ShareableDisplay &) const = default;
};

// What can be captured at the moment of one fetch. Not refreshed afterwards.
struct ShareableContent {
    std::vector<ShareableWindow> windows;
    std::vector<ShareableApplication> applications;
    std::vector<ShareableDisplay> displays;
};

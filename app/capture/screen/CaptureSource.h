#pragma once

#include "capture/ShareableContent.h"

#include <QString>

#include <optional>
#include <variant>

// An application as a source: captured on the display that came first when
// it was listed.
struct ApplicationOnDisplay {
    ShareableApplication application;
    ShareableDisplay display;

    bool operator==(const ApplicationOnDisplay &) const = default;
};

// One screen source the user can choose.
struct CaptureSource {
    enum class Kind { window, display, application };

    // Stable across reloads: "w:" window number, "a:" process id, "d:" display number.
    QString id;
    QString name;
    std::variant<ShareableWindow, ShareableDisplay, ApplicationOnDisplay> record;

    Kind kind() const;
    bool operator==(const CaptureSource &) const = default;
};

QString toString(CaptureSource::Kind kind);
std::optional<CaptureSource::Kind> captureSourceKindFromString(const QString &text);

#pragma once

#include "AssistantPresentation.h"
#include "SessionPhase.h"
#include "WindowCaptureExclusion.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// What the view export writes beside its image: the panel's visibility and
// capture exclusion, the taskbar presence, the session phase, the global
// shortcuts and the screens.
struct ViewDiagnostics {
    struct Screen {
        QString name;
        QRect visibleFrame;
    };

    // How the taskbar presence is reported, in the raw values of an
    // activation policy.
    enum class ActivationPolicy { regular = 0, accessory = 1, prohibited = 2 };

    QString os;
    QRect panelFrame;
    bool localPanelVisible = false;
    double alpha = 1;
    AssistantPresentation::Exclusion exclusion = AssistantPresentation::Exclusion::off;
    // The sharing type the panel applies, to this system's own captures only.
    WindowSharingType panelSharing = WindowSharingType::readOnly;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    QDateTime timestamp;
    SessionPhase listeningPhase = SessionPhase::idle;
    QStringList shortcutConflicts;
    QList<Screen> screens;

    // The twelve members, keys sorted, pretty-printed. Secure keyboard input
    // does not exist on X11 and is never on.
    QByteArray toJson() const;

    // Other programs on an X display can capture every window, so a panel
    // left out of this system's own captures is still read-only to them.
    static WindowSharingType seenByOtherPrograms(WindowSharingType applied);
    // A rectangle as "{{x, y}, {width, height}}".
    static QString rectText(const QRect &rect);
};

#pragma once

#include "ColorScheme.h"

#include <QColor>
#include <QPalette>

class QWidget;

// The eight palette colours resolved for one scheme.
//
// How views use it:
//   - A root view (the panel, the main window, the guide) calls
//     `Theme::apply(root, colorSchemeForAppearance(model.appearance()))`
//     whenever `appearance` changes. That marks the root with the scheme and
//     gives it the matching QPalette, so stock controls below it follow.
//   - A widget that paints itself reads `Theme::of(this)` in paintEvent, so
//     a change of scheme needs only a repaint, never a rebuild.
//   - A popup or other top-level child window does not inherit its parent's
//     palette: give it `Theme::of(parent).palette()` when it opens.
// Fixed colours that do not follow the scheme come from `colorFromHex`.
struct Theme {
    ColorScheme scheme = ColorScheme::dark;
    QColor background;
    QColor surface;
    QColor raised;
    QColor text;
    QColor secondary;
    QColor accent;
    QColor border;
    QColor warning;

    static Theme forScheme(ColorScheme scheme);
    // The theme of the nearest widget up the parent chain that a root marked
    // with `apply`; dark when there is none.
    static Theme of(const QWidget *widget);
    static void apply(QWidget *root, ColorScheme scheme);

    // Window and editor backgrounds, text, buttons and selection in the
    // palette's colours, for the Fusion style's stock controls.
    QPalette palette() const;
};

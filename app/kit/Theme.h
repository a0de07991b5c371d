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
//   - The shell calls `Theme::applyToApplication` with the same scheme, so
//     windows of their own (menus, tooltips, dialogs) and widgets not yet
//     placed under a root draw in it too.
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
    // with `apply`; else the application's (dark when none was applied).
    static Theme of(const QWidget *widget);
    static void apply(QWidget *root, ColorScheme scheme);
    // The application's palette, the tooltips' and the scheme of widgets
    // outside any marked root.
    static void applyToApplication(ColorScheme scheme);

    // Window and editor backgrounds, text, buttons and selection in the
    // palette's colours, for the Fusion style's stock controls.
    QPalette palette() const;

    // The parts of a control a person must see to use it that carry no text
    // (a check box's edge, a level meter's empty track): the text colour
    // halfway into the surface, which stands at 3:1 at the least against the
    // surface and the background of either scheme.
    QColor controlEdge() const;
};

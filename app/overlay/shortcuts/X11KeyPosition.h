#pragma once

#include <QtGlobal>

#include <optional>

// The X keycode (evdev numbering) of the key at a logical position: the
// stored shortcut codes name positions on a US keyboard, so a layout change
// moves labels, never grabs. Modifier keys and positions the table does not
// know have none.
std::optional<quint8> x11KeyCode(quint32 code);

#pragma once

class QAbstractButton;

// Shows a value the model holds on a check box or toggle without reporting
// it back as the user's change. The box reports the user's changes through
// `toggled`, which a click, a key and a screen reader's Toggle action all
// raise, where `clicked` comes from the pointer and the keyboard only.
void showChecked(QAbstractButton *button, bool checked);

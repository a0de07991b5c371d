/*
 * Blocks the button's signals while setting its state, so handlers of toggled do not take a change
 * made by code for a user's press.
 */
#include "ShownChecked.h"

#include <QAbstractButton>
#include <QSignalBlocker>

void showChecked(QAbstractButton *button, bool checked)
{
    const QSignalBlocker quiet(button);
    button->setChecked(checked);
}

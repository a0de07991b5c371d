#pragma once

#include <QString>

class QWidget;

// Asks the user to confirm a deletion in one modal step, in the interface
// language the caller chose the texts in. True when confirmed.
bool confirmDeletion(QWidget *parent, const QString &question, const QString &confirm,
                     const QString &cancel);

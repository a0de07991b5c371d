/*
 * Builds the kit's spinner and sets its foreground role to white at 70 %, leaving the rest of its
 * palette alone.
 */
#include "guide/common/GuideSpinner.h"

#include "kit/ActivitySpinner.h"

ActivitySpinner *makeGuideSpinner(int side, bool reduceMotion, QWidget *parent)
{
    auto *spinner = new ActivitySpinner(side, reduceMotion, parent);
    QColor ink(Qt::white);
    ink.setAlphaF(0.7);
    QPalette palette = spinner->palette();
    palette.setColor(spinner->foregroundRole(), ink);
    spinner->setPalette(palette);
    return spinner;
}

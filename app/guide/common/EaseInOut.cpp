/*
 * Builds the curve as a single segment ending at (1, 1).
 */
#include "guide/common/EaseInOut.h"

#include <QPointF>

QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

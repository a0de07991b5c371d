#pragma once

#include <QEasingCurve>

// The guide's ease-in-out: slow start, slow end, as a cubic Bézier through
// (0.42, 0) and (0.58, 1).
QEasingCurve easeInOut();

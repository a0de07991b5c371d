#pragma once

#include <QProcessEnvironment>

// Whether the user asked for less motion. Qt has no such setting; the
// variable TESRANO_REDUCE_MOTION set to anything but "" or "0" asks for it.
bool reducedMotionRequested(const QProcessEnvironment &environment
                            = QProcessEnvironment::systemEnvironment());

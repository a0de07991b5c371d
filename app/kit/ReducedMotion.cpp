/*
 * An unset variable reads as empty and keeps motion on, while even "false" asks for less.
 */
#include "kit/ReducedMotion.h"

bool reducedMotionRequested(const QProcessEnvironment &environment)
{
    const QString value = environment.value(QStringLiteral("TESRANO_REDUCE_MOTION"));
    return !value.isEmpty() && value != QStringLiteral("0");
}

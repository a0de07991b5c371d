/*
 * Turns the stored code into libpulse's own text, read as UTF-8.
 */
#include "PulseError.h"

#include <pulse/error.h>

QString PulseError::message() const
{
    return QString::fromUtf8(pa_strerror(code));
}

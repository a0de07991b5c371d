#pragma once

#include <QString>

// An error of the sound server, by its error code (pa_error_code).
struct PulseError
{
    int code = 0;

    QString message() const;

    bool operator==(const PulseError &) const = default;
};

#pragma once

#include <QDateTime>

#include <optional>

// Instants in stored data are seconds since 2001-01-01 00:00:00 UTC, as a
// double (negative before it). Dates here carry milliseconds, so a written
// instant reads back as the same instant.
double secondsSinceReferenceDate(const QDateTime &date);
// Absent for a number too large for a date.
std::optional<QDateTime> dateFromReferenceSeconds(double seconds);

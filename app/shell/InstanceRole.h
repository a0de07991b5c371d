#pragma once

#include <QString>

#include <optional>

// What a start of the program became.
enum class InstanceRole {
    // The running instance, listening for later starts.
    primary,
    // The running instance as far as can be known: no channel could be
    // made (no private runtime folder, or it cannot listen there).
    alone,
    // A later start whose links the running instance took: it exits.
    handedOff,
    // A later start that the running instance did not answer in time (it is
    // stopped or busy): it gives up, and its links are dropped.
    turnedAway,
};

QString toString(InstanceRole role);
std::optional<InstanceRole> instanceRoleFromString(const QString &text);

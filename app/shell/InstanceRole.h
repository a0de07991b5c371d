#pragma once

#include <QString>

#include <optional>

// What a start of the program became: the running instance, or a messenger
// that handed its URLs to the running one and is to exit.
enum class InstanceRole { primary, handedOff };

QString toString(InstanceRole role);
std::optional<InstanceRole> instanceRoleFromString(const QString &text);

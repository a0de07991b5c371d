#pragma once

#include <QString>

#include <optional>

// What the running system tells of its processes, read from /proc.
namespace ProcessTree {

// The parent of a process; none once it has ended or for the first process.
std::optional<qint64> parentOf(qint64 process);

// The file name of the program a process runs ("firefox-esr"), as the sound
// server names it in "application.process.binary"; empty once it has ended.
QString binaryOf(qint64 process);

} // namespace ProcessTree

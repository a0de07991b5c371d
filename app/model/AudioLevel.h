#pragma once

#include <QByteArray>

// Loudness of mono 16-bit little-endian PCM.
namespace AudioLevel {

// Root mean square of the samples, each scaled into -1 to just under 1. An odd
// trailing byte is ignored; empty PCM is silent (0).
double rms(const QByteArray &pcm);

} // namespace AudioLevel

/*
 * Measures loudness in one pass over the buffer. The divisor is at least 1, so empty input gives 0
 * instead of NaN.
 */
#include "AudioLevel.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace AudioLevel {

double rms(const QByteArray &pcm)
{
    const qsizetype samples = pcm.size() / 2;
    double sumOfSquares = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        const double level = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
        sumOfSquares += level * level;
    }
    return std::sqrt(sumOfSquares / std::max<double>(1, samples));
}

} // namespace AudioLevel

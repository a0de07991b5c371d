/*
 * Converts audio tracks to text and back.
 */
#include "Track.h"

QString toString(Track track)
{
    switch (track) {
    case Track::microphone:
        return QStringLiteral("microphone");
    case Track::system:
        return QStringLiteral("system");
    }
    Q_UNREACHABLE();
}

std::optional<Track> trackFromString(const QString &text)
{
    // Reuses `toString`, so both directions share one spelling; other text gives no track.
    for (Track track : allTracks) {
        if (toString(track) == text)
            return track;
    }
    return std::nullopt;
}

#pragma once

#include <QString>

#include <array>
#include <optional>

// Which audio source something belongs to. The string values are also the
// track names on the live speech socket and in stored transcripts.
enum class Track { microphone, system };

inline constexpr std::array<Track, 2> allTracks { Track::microphone, Track::system };

QString toString(Track track);
std::optional<Track> trackFromString(const QString &text);

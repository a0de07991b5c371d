/*
 * Turns the model's levels, session phase and transcript into plain values that compare with ==.
 * The full state takes its meters from the same function that serves a level update alone, so the
 * two cannot disagree. Nothing is kept between calls.
 */
#include "overlay/transcript/LiveTranscriptState.h"

#include <algorithm>
#include <cmath>

double meterLevel(double value)
{
    // The finite check comes first because clamp would let NaN through. 1.7 gives 1, -0.2 gives 0,
    // and infinity gives 0, not a full bar.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

std::array<LiveTranscriptMeter, 2> liveTranscriptMeters(const std::map<Track, double> &meters)
{
    std::array<LiveTranscriptMeter, 2> shown;
    for (std::size_t i = 0; i < allTracks.size(); ++i) {
        const Track track = allTracks[i];
        const auto level = meters.find(track);
        // A track with no measured level still gets its entry, at 0.
        shown[i] = { track, level == meters.end() ? 0.0 : meterLevel(level->second),
                     track == Track::microphone ? QStringLiteral("Microphone level")
                                                : QStringLiteral("Computer audio level") };
    }
    return shown;
}

LiveTranscriptState liveTranscriptState(const LiveTranscriptInput &input, const Translate &t)
{
    LiveTranscriptState state;
    state.title = t(QStringLiteral("Live transcript"), QStringLiteral("التفريغ المباشر"));
    state.meters = liveTranscriptMeters(input.meters);
    // A pause hides the automatic answers wording; every other phase, idle included, depends on
    // that flag alone.
    if (input.phase == SessionPhase::paused)
        state.stateWord = t(QStringLiteral("Paused"), QStringLiteral("متوقف مؤقتًا"));
    else if (input.automaticHelp)
        state.stateWord
            = t(QStringLiteral("Automatic answers on"), QStringLiteral("الإجابات التلقائية مفعلة"));
    else
        state.stateWord = t(QStringLiteral("Listening"), QStringLiteral("أستمع"));
    state.emptyText = t(QStringLiteral("Your words will appear here as you speak."),
                        QStringLiteral("ستظهر كلماتك هنا أثناء الحديث."));
    // Without a transcript the rows stay empty and the revision unset, but the header is already
    // filled.
    if (!input.transcript)
        return state;
    state.revision = input.transcript->revision();
    const QList<TranscriptSegment> &segments = input.transcript->segments();
    const QString you = t(QStringLiteral("You"), QStringLiteral("أنت"));
    const QString meeting = t(QStringLiteral("Meeting"), QStringLiteral("الاجتماع"));
    // The subtraction is signed: 100 segments start at 70, while 12 give -18, which is raised to
    // 0.
    const qsizetype first
        = std::max<qsizetype>(0, segments.size() - LiveTranscriptState::shownSegments);
    state.rows.reserve(segments.size() - first);
    for (qsizetype i = first; i < segments.size(); ++i) {
        const TranscriptSegment &segment = segments.at(i);
        state.rows.append(
            { segment.id, segment.track == Track::microphone ? you : meeting,
              segment.final ? segment.displayText() : segment.displayText() + QStringLiteral(" …"),
              segment.final });
    }
    return state;
}

/*
 * Works out what the toolbar shows from the guide's fields and the step, and turns controls into
 * names and back. Step 7 is decided first and returns early; otherwise the listening flag chooses
 * the control group and whether there is a timer. Nothing is kept between calls, and
 * DemoToolbar::sync applies the result to the widgets.
 */
#include "guide/rehearsal/DemoToolbarState.h"

#include <array>
#include <utility>

namespace {

// Serves both directions of the conversion. A control without an entry would give an empty name
// and could not be found from text.
const std::array<std::pair<DemoControl, const char *>, 4> controlNames { {
    { DemoControl::eye, "eye" },
    { DemoControl::start, "start" },
    { DemoControl::pause, "pause" },
    { DemoControl::stop, "stop" },
} };

} // namespace

QString toString(DemoControl control)
{
    for (const auto &[value, name] : controlNames) {
        if (value == control)
            return QString::fromLatin1(name);
    }
    return {};
}

// The match is exact and case-sensitive: "eye" gives the eye, while "Eye" or an empty text gives
// no value.
std::optional<DemoControl> demoControlFromString(const QString &text)
{
    for (const auto &[value, name] : controlNames) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

// Takes seconds: 125 gives "02:05" and 3725 gives "62:05". Two digits are a minimum, so 6000 gives
// "100:00".
QString demoTimerText(qint64 elapsed)
{
    return QString::asprintf("%02lld:%02lld", static_cast<long long>(elapsed / 60),
                             static_cast<long long>(elapsed % 60));
}

DemoToolbarState demoToolbarState(const GuideFields &fields, int step, bool exclusionRequested,
                                  const Translate &t)
{
    DemoToolbarState state;
    if (step == 7) {
        state.notes = true;
        state.transcriptLabel = fields.transcript
            ? t(QStringLiteral("Hide transcript"), QStringLiteral("إخفاء التفريغ"))
            : t(QStringLiteral("Show transcript"), QStringLiteral("عرض التفريغ"));
        // Controls, timer and history stay empty, which is enough because the toolbar does not
        // read them while notes is set.
        return state;
    }
    // The eye is listed on each step but 7, yet can be pressed on step 8 alone. Its symbol follows
    // the request, while its label stays the same.
    state.controls.append(
        { DemoControl::eye,
          exclusionRequested ? QStringLiteral("eye.slash") : QStringLiteral("eye"),
          t(QStringLiteral("Exclude from screen sharing"),
            QStringLiteral("استثناء من مشاركة الشاشة")),
          step == 8, step == 8 });
    if (fields.listening) {
        state.controls.append(
            { DemoControl::pause,
              fields.paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"),
              fields.paused ? t(QStringLiteral("Resume demo"), QStringLiteral("متابعة العرض"))
                            : t(QStringLiteral("Pause demo"), QStringLiteral("إيقاف مؤقت")),
              false, step == 6 });
        // Stop loses its highlight once the demo has stopped but stays enabled for the rest of
        // step 6; pause is never highlighted.
        state.controls.append({ DemoControl::stop, QStringLiteral("stop.fill"),
                                t(QStringLiteral("Stop demo and show notes"),
                                  QStringLiteral("إنهاء العرض وعرض الملاحظات")),
                                step == 6 && !fields.stopped, step == 6 });
        // While paused, the word takes the place of the time.
        state.timer = fields.paused ? t(QStringLiteral("Paused"), QStringLiteral("متوقف"))
                                    : demoTimerText(fields.elapsed);
    } else {
        state.controls.append(
            { DemoControl::start, QStringLiteral("waveform"),
              t(QStringLiteral("Start listening demo"), QStringLiteral("بدء عرض الاستماع")),
              step == 5, step == 5 });
    }
    state.history = fields.stopped && step == 6
        ? t(QStringLiteral("Ended"), QStringLiteral("انتهت"))
        : t(QStringLiteral("History"), QStringLiteral("السجل"));
    return state;
}

/*
 * Derives what the guide displays from its fields, the stored step and the audio gate, keeping
 * nothing between calls. guideState() first brings the step into range, then asks the rules what
 * is open and ready, and chooses texts, gaps and buttons from those results. The two name tables
 * turn the enums into strings and back through one pair of lookups, so both directions agree.
 */
#include "guide/GuideState.h"

#include <array>
#include <utility>

namespace {

// A new enumerator needs a row here and a larger array size; without the row toString() gives an
// empty string for it.
const std::array<std::pair<GuideSecondary, const char *>, 3> secondaryNames { {
    { GuideSecondary::none, "none" },
    { GuideSecondary::explore, "explore" },
    { GuideSecondary::skip, "skip" },
} };

const std::array<std::pair<GuideExtras, const char *>, 4> extrasNames { {
    { GuideExtras::none, "none" },
    { GuideExtras::permission, "permission" },
    { GuideExtras::keycap, "keycap" },
    { GuideExtras::movement, "movement" },
} };

template<typename Value, std::size_t size>
QString nameOf(const std::array<std::pair<Value, const char *>, size> &names, Value value)
{
    for (const auto &[entry, name] : names) {
        if (entry == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// The match is exact, case included. Unknown or empty text gives nullopt, which a caller can tell
// from the real value `none`.
template<typename Value, std::size_t size>
std::optional<Value> valueOf(const std::array<std::pair<Value, const char *>, size> &names,
                             const QString &text)
{
    for (const auto &[entry, name] : names) {
        if (text == QLatin1String(name))
            return entry;
    }
    return std::nullopt;
}

GuideExtras extrasFor(int step)
{
    switch (step) {
    case 1:
        return GuideExtras::permission;
    case 3:
        return GuideExtras::keycap;
    case 4:
        return GuideExtras::movement;
    default:
        return GuideExtras::none;
    }
}

} // namespace

QString toString(GuideSecondary secondary)
{
    return nameOf(secondaryNames, secondary);
}

std::optional<GuideSecondary> guideSecondaryFromString(const QString &text)
{
    return valueOf(secondaryNames, text);
}

QString toString(GuideExtras extras)
{
    return nameOf(extrasNames, extras);
}

std::optional<GuideExtras> guideExtrasFromString(const QString &text)
{
    return valueOf(extrasNames, text);
}

GuideState guideState(const GuideFields &fields, const GuideInputs &inputs, const Translate &t)
{
    GuideState state;
    // Comes first because the choices below read state.step, not the stored number: a stored 12
    // counts as 9 and gets the last step's button.
    state.step = GuideRules::step(inputs.storedStep);
    state.welcome = state.step == 0;
    state.expanded = GuideRules::expanded(fields, state.step);
    state.ready = GuideRules::ready(fields, state.step, inputs.audio);
    state.counter = QString::asprintf("%02d / %02d", state.step + 1, GuideRules::count);
    state.title = GuideTexts::title(state.step, t);
    state.titleSize = state.step == 7 ? 31 : 35;
    state.detail = GuideTexts::detail(state.step, t);
    state.extras = extrasFor(state.step);
    // Keycap gets 26, no extras 0, and permission and movement share 22.
    state.extrasGap = state.extras == GuideExtras::keycap ? 26
        : state.extras == GuideExtras::none               ? 0
                                                          : 22;
    state.primaryGap = state.step == 1 ? 20 : 34;
    // Needs state.ready from above, since the hint gives way to the blank once the task is done.
    state.hint = state.ready ? QStringLiteral(" ") : GuideTexts::hint(state.step, t);
    state.primaryCompletes = state.step == GuideRules::lastStep;
    state.primaryLabel = state.primaryCompletes
        ? t(QStringLiteral("Start using Tesrano"), QStringLiteral("ابدأ استخدام Tesrano"))
        : t(QStringLiteral("Continue"), QStringLiteral("متابعة"));
    state.backLabel = t(QStringLiteral("Back"), QStringLiteral("رجوع"));
    // Steps 0 and 9 enter neither branch and keep the defaults, no secondary control and an empty
    // label.
    if (state.step == 1) {
        state.secondary = GuideSecondary::explore;
        state.secondaryLabel
            = t(QStringLiteral("Explore the guide first"), QStringLiteral("استكشف الدليل أولًا"));
    } else if (state.step >= 2 && state.step < GuideRules::lastStep) {
        state.secondary = GuideSecondary::skip;
        state.secondaryLabel = t(QStringLiteral("Skip guide"), QStringLiteral("تخطي الدليل"));
    }
    return state;
}

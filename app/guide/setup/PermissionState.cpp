/*
 * Turns the setup inputs into ready-to-show states for the cards and the controls, with no widgets
 * and nothing stored between calls. Texts go through the translate function in English and Arabic,
 * and the flags are worked out from readiness, the busy state and the session phase. The indicator
 * names convert both ways through one table.
 */
#include "guide/setup/PermissionState.h"

#include "SessionPhase.h"

#include <array>
#include <utility>

namespace {

// Both conversions read this table, so a new indicator needs a row here and a larger array size;
// without the row it converts to a null string and cannot be read back.
const std::array<std::pair<CardIndicator, const char *>, 3> indicatorNames { {
    { CardIndicator::spinner, "spinner" },
    { CardIndicator::ready, "ready" },
    { CardIndicator::open, "open" },
} };

// The order of the tests decides: ready wins, then the check card has its own wording, and only
// the computer-audio card can ask for a reopen. The card's ready and action must be set before the
// call.
QString status(const PermissionCardState &card, bool needsReopen, const Translate &t)
{
    if (card.ready)
        return t(QStringLiteral("Ready"), QStringLiteral("جاهز"));
    if (card.action == AudioSetupAction::check)
        return t(QStringLiteral("Click to test"), QStringLiteral("اضغط للفحص"));
    if (needsReopen && card.action == AudioSetupAction::computerAudio)
        return t(QStringLiteral("Reopen & recheck"), QStringLiteral("أعد الفتح والفحص"));
    return t(QStringLiteral("Click to allow"), QStringLiteral("اضغط للسماح"));
}

} // namespace

QString toString(CardIndicator indicator)
{
    for (const auto &[value, name] : indicatorNames) {
        if (value == indicator)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<CardIndicator> cardIndicatorFromString(const QString &text)
{
    // The match is exact and case-sensitive: "ready" is found, "Ready" gives nullopt.
    for (const auto &[value, name] : indicatorNames) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

QList<PermissionCardState> permissionCards(const PermissionInputs &inputs, const Translate &t)
{
    // No permission prompt exists on this desktop: the computer-audio card
    // asks for the recording of the system's sound, not of the screen.
    QList<PermissionCardState> cards {
        { AudioSetupAction::microphone,
          QStringLiteral("mic"),
          t(QStringLiteral("Your microphone"), QStringLiteral("الميكروفون")),
          t(QStringLiteral("Allow your side of the conversation."),
            QStringLiteral("اسمح بالتقاط جانبك من الحوار.")),
          {},
          inputs.readiness.microphone() },
        { AudioSetupAction::computerAudio,
          QStringLiteral("waveform"),
          t(QStringLiteral("Computer audio"), QStringLiteral("صوت الكمبيوتر")),
          t(QStringLiteral("Enable System Audio Recording. Includes other playing apps and "
                           "tabs."),
            QStringLiteral("اسمح بتسجيل صوت النظام. يتضمن ذلك التطبيقات وعلامات التبويب التي "
                           "تشغل صوتًا.")),
          {},
          inputs.readiness.computerAudio() && !inputs.needsReopen },
        { AudioSetupAction::check,
          QStringLiteral("checkmark.shield"),
          t(QStringLiteral("Run local audio check"), QStringLiteral("تشغيل فحص الصوت المحلي")),
          t(QStringLiteral("Test both sources. Nothing is saved or uploaded."),
            QStringLiteral("افحص المصدرين. لا يتم حفظ أي شيء أو رفعه.")),
          {},
          inputs.readiness.tested() },
    };
    // The list above leaves status empty and enabled and indicator at their defaults; this pass
    // fills them in from each card's ready and action.
    for (PermissionCardState &card : cards) {
        card.status = status(card, inputs.needsReopen, t);
        // All cards lock together: one running action or an active session disables the three of
        // them.
        card.enabled = !inputs.busy && !isActive(inputs.phase);
        // The optional is tested before it is read. With busy set and running at microphone only
        // that card spins; with all, the three spin; a running value left over while busy is false
        // spins none.
        const bool running = inputs.busy && inputs.running
            && (*inputs.running == card.action || *inputs.running == AudioSetupAction::all);
        // The spinner comes before ready, so a card that is checked again shows its progress
        // rather than its old check mark.
        card.indicator = running ? CardIndicator::spinner
            : card.ready         ? CardIndicator::ready
                                 : CardIndicator::open;
    }
    return cards;
}

PermissionControlsState permissionControls(const PermissionInputs &inputs, const Translate &t)
{
    PermissionControlsState state;
    state.consentLabel
        = t(QStringLiteral("I have permission to use these audio sources. Selected audio goes to "
                           "cloud AI only during a real listening session."),
            QStringLiteral("لدي إذن باستخدام مصادر الصوت هذه. يُرسل الصوت المحدد إلى الذكاء "
                           "الاصطناعي السحابي خلال جلسة استماع حقيقية فقط."));
    state.consent = inputs.consent;
    // Only a running action locks the consent; unlike the cards, it stays open during an active
    // session.
    state.consentEnabled = !inputs.busy;
    state.message = inputs.message;
    // The link needs a message to stand under, a target to open and no action in progress. Its
    // label is filled in even while it is hidden.
    state.settingsLinkVisible
        = !inputs.message.isEmpty() && inputs.settingsTarget.has_value() && !inputs.busy;
    state.settingsLabel = t(QStringLiteral("Open the correct Settings page"),
                            QStringLiteral("فتح صفحة الإعدادات المناسبة"));
    return state;
}

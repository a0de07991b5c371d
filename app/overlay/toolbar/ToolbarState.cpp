/*
 * Derives everything the toolbar shows from one `ToolbarInput`, with no widgets and no stored
 * state, so equal inputs under the same translation give equal states that can be compared. The
 * parts follow the toolbar's order from settings to the chevron. Fields left unset keep the
 * defaults of `ToolbarState`, which is how an empty `snapshotPage` comes to mean that a source is
 * selected.
 */
#include "overlay/toolbar/ToolbarState.h"

#include "overlay/toolbar/SharingWording.h"

ToolbarState toolbarState(const ToolbarInput &input, const Translate &t)
{
    ToolbarState state;
    state.settingsAccessibleName
        = QStringLiteral("Tesrano · ") + t(QStringLiteral("Settings"), QStringLiteral("الإعدادات"));
    state.settingsTip = t(QStringLiteral("Open settings"), QStringLiteral("فتح الإعدادات"));

    state.snapshotTip = t(QStringLiteral("Attach a chosen screen snapshot"),
                          QStringLiteral("إرفاق لقطة من المصدر المختار"));
    if (!input.screenSourceSelected)
        state.snapshotPage = QStringLiteral("sources");

    state.exclusionOn = input.exclusionRequested;
    state.exclusionAccessibleName = t(SharingWording::title.english, SharingWording::title.arabic);
    // Passed as plain English, unlike the texts around it, which go through `t`.
    state.exclusionValue = input.exclusionRequested ? QStringLiteral("On") : QStringLiteral("Off");
    const auto &tip
        = input.exclusionRequested ? SharingWording::eyeOnTip : SharingWording::eyeOffTip;
    state.exclusionTip = t(tip.english, tip.arabic);

    state.toolsTip
        = t(QStringLiteral("Tools & panel controls"), QStringLiteral("الأدوات والتحكم باللوحة"));
    // Order and count matter: the array holds exactly five entries, the empty fourth one is the
    // divider, and the last has a text but no page, which marks the sharing details.
    state.toolsMenu = {
        ToolsMenuEntry { t(QStringLiteral("Prepare interview"), QStringLiteral("تحضير المقابلة")),
                         QStringLiteral("prepare") },
        ToolsMenuEntry { t(QStringLiteral("Sources"), QStringLiteral("المصادر")),
                         QStringLiteral("sources") },
        ToolsMenuEntry { t(QStringLiteral("Shortcuts"), QStringLiteral("الاختصارات")),
                         QStringLiteral("shortcuts") },
        ToolsMenuEntry {},
        ToolsMenuEntry {
            t(QStringLiteral("Screen-sharing details"), QStringLiteral("تفاصيل مشاركة الشاشة")),
            {} },
    };

    const bool hearing = acceptsAudio(input.phase);
    state.listeningAccent = hearing;
    // Separate from the accent: preparing shows the spinner even before the phase moves to
    // `starting`.
    state.listeningSpinner = input.preparingListening || input.phase == SessionPhase::starting;
    state.listeningAccessibleName = hearing
        ? t(QStringLiteral("Pause listening"), QStringLiteral("إيقاف الاستماع مؤقتًا"))
        : t(QStringLiteral("Start listening"), QStringLiteral("بدء الاستماع"));
    state.listeningTip
        = t(QStringLiteral("Listen to microphone and computer audio · click again to pause"),
            QStringLiteral("استمع للميكروفون وصوت الكمبيوتر · اضغط مجددًا للإيقاف المؤقت"));

    // Follows the phase alone, so "Answer now" can be visible yet disabled, for instance while an
    // answer check runs.
    state.sessionControlsShown = isActive(input.phase);
    state.answerNowText = input.answerCheckInProgress
        ? t(QStringLiteral("Thinking…"), QStringLiteral("أفكر…"))
        : t(QStringLiteral("Answer now"), QStringLiteral("أجب الآن"));
    // Paused counts too, so a question heard before the pause can still be answered. Listening
    // with `busy` set gives false, as does any other phase, such as `starting`.
    state.answerNowEnabled = !input.answerCheckInProgress && !input.busy
        && (input.phase == SessionPhase::listening || input.phase == SessionPhase::paused);
    state.answerNowTip
        = t(QStringLiteral("Answer the latest question only if it still needs an answer"),
            QStringLiteral("أجب عن أحدث سؤال فقط إن كان ما زال يحتاج إجابة"));
    state.stopTip = t(QStringLiteral("Stop listening"), QStringLiteral("إنهاء الاستماع"));

    state.historyText = t(QStringLiteral("History"), QStringLiteral("السجل"));
    state.historyTip = t(QStringLiteral("Interview library"), QStringLiteral("مكتبة المقابلات"));

    // The collapsed flag counts only when there is an answer: with `answerEmpty` and
    // `answerCollapsed` both true, the chevron is hidden and `chevronUp` stays false.
    state.chevronShown = !input.answerEmpty;
    state.chevronUp = state.chevronShown && input.answerCollapsed;
    state.chevronTip
        = t(QStringLiteral("Expand / collapse answer"), QStringLiteral("توسيع / طي الإجابة"));
    return state;
}

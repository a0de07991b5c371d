/*
 * Keeps each sharing text once, as an English and Arabic pair, for the toolbar's eye button and
 * the details band. Both pick a pair by whether exclusion is requested and hand its two halves to
 * `Translate`, so the button and the band tell the same story. The constants are `inline`, so the
 * files that include them share one object for each.
 */
#pragma once

#include <QString>

// The panel's texts about exclusion from screen sharing. X11 cannot keep a
// window out of another program's capture, so none of them says the panel is
// hidden: the request is recorded, and other sharing tools still see it.
namespace SharingWording {

// Callers pass the halves to `t` as English, then Arabic; the pairs below are filled by position,
// so swapping the fields would swap the languages without an error.
struct Pair {
    QString english;
    QString arabic;
};

// Serves twice: as the band's title and as the eye button's accessible name, so it has to read
// well as both.
inline const Pair title { QStringLiteral("Exclude from screen sharing"),
                          QStringLiteral("الاستثناء من مشاركة الشاشة") };
inline const Pair eyeOnTip {
    QStringLiteral(
        "Exclusion requested · other sharing tools can still see this panel on this desktop."),
    QStringLiteral("تم طلب الاستثناء · ما زال بإمكان أدوات المشاركة الأخرى رؤية هذه اللوحة على سطح "
                   "المكتب هذا."),
};
inline const Pair eyeOffTip {
    QStringLiteral("Request exclusion from screen sharing · other sharing tools can still see this "
                   "panel on this desktop"),
    QStringLiteral("طلب الاستثناء من مشاركة الشاشة · ما زال بإمكان أدوات المشاركة الأخرى رؤية هذه "
                   "اللوحة على سطح المكتب هذا"),
};
// Shown once exclusion is requested. It states what sharing tools still see rather than "On",
// which would read as if the panel were hidden.
inline const Pair requestedTag { QStringLiteral("Visible to sharing"),
                                 QStringLiteral("ظاهر للمشاركة") };
inline const Pair offTag { QStringLiteral("Off"), QStringLiteral("غير مفعّل") };
inline const Pair requestedExplanation {
    QStringLiteral(
        "Exclusion is requested, but other sharing tools can still see Tesrano on this desktop. "
        "Only Tesrano's own screenshots leave it out."),
    QStringLiteral("تم طلب الاستثناء، لكن ما زال بإمكان أدوات المشاركة الأخرى رؤية Tesrano على سطح "
                   "المكتب هذا. "
                   "لقطات Tesrano نفسها فقط تستثنيه."),
};
inline const Pair offExplanation {
    QStringLiteral(
        "Turn on the eye control to request capture exclusion. Other sharing tools can still see "
        "the panel on this desktop."),
    QStringLiteral(
        "فعّل زر العين لطلب الاستثناء من الالتقاط. ما زال بإمكان أدوات المشاركة الأخرى رؤية اللوحة "
        "على سطح المكتب هذا."),
};
// Shown in both states, so it must hold whether or not exclusion is requested.
inline const Pair note {
    QStringLiteral("Keep the panel outside what you share in Google Meet, Zoom and Teams."),
    QStringLiteral("أبقِ اللوحة خارج ما تشاركه في Google Meet وZoom وTeams."),
};
inline const Pair gotIt { QStringLiteral("Got it"), QStringLiteral("فهمت") };

} // namespace SharingWording

/*
 * Keeps each text as a pair of English and Arabic, so that both languages are edited side by side.
 * The requested state and the off state each have a tip, a tag and an explanation of their own.
 * The constants are inline, so the source files that include them share one instance of each.
 */
#pragma once

#include <QString>

// The panel's texts about exclusion from screen sharing. X11 cannot keep a
// window out of another program's capture, so none of them says the panel is
// hidden: the request is recorded, and other sharing tools still see it.
namespace SharingWording {

// English comes first: the pairs are filled by position, and two swapped strings would still
// compile. A claim changed in one language has to change in the other too.
struct Pair {
    QString english;
    QString arabic;
};

inline const Pair title { QStringLiteral("Exclude from screen sharing"),
                          QStringLiteral("الاستثناء من مشاركة الشاشة") };
inline const Pair eyeOnTip {
    QStringLiteral(
        "Exclusion requested · other sharing tools can still see this panel on this desktop."),
    QStringLiteral("تم طلب الاستثناء · ما زال بإمكان أدوات المشاركة الأخرى رؤية هذه اللوحة على سطح "
                   "المكتب هذا."),
};
// Worded as an action, since it describes what can still be requested, while the tip above reports
// what has been.
inline const Pair eyeOffTip {
    QStringLiteral("Request exclusion from screen sharing · other sharing tools can still see this "
                   "panel on this desktop"),
    QStringLiteral("طلب الاستثناء من مشاركة الشاشة · ما زال بإمكان أدوات المشاركة الأخرى رؤية هذه "
                   "اللوحة على سطح المكتب هذا"),
};
// Names the effect rather than the request: a tag saying only that exclusion was requested could
// be read as the panel being hidden.
inline const Pair requestedTag { QStringLiteral("Visible to sharing"),
                                 QStringLiteral("ظاهر للمشاركة") };
inline const Pair offTag { QStringLiteral("Off"), QStringLiteral("غير مفعّل") };
// Adjacent literals are joined without a separator, so each piece has to end with its own space
// where a word follows.
inline const Pair requestedExplanation {
    QStringLiteral("Capture exclusion is requested, but this desktop cannot keep Tesrano out of "
                   "other programs' "
                   "capture: other sharing tools can still see the panel. Only Tesrano's own "
                   "screenshots leave it out."),
    QStringLiteral("تم طلب الاستثناء من الالتقاط، لكن سطح المكتب هذا لا يستطيع إبقاء Tesrano خارج "
                   "التقاط البرامج "
                   "الأخرى: ما زال بإمكان أدوات المشاركة الأخرى رؤية اللوحة. لقطات Tesrano نفسها "
                   "فقط تستثنيها."),
};
// Says that the panel is visible to others in this state as well, so that turning the control on
// does not seem to change it.
inline const Pair offExplanation {
    QStringLiteral("Turn on the eye control to request capture exclusion. On this desktop other "
                   "sharing tools can "
                   "still see the panel; it never hides the panel from you."),
    QStringLiteral("فعّل زر العين لطلب الاستثناء من الالتقاط. على سطح المكتب هذا ما زال بإمكان "
                   "أدوات المشاركة الأخرى "
                   "رؤية اللوحة؛ ولا يُخفي هذا الزر اللوحة عنك أبدًا."),
};
// Since the request has no effect on those tools, this gives steps that do not depend on it.
inline const Pair note {
    QStringLiteral("Sharing tools on this desktop ignore this request. Keep the panel outside what "
                   "you share in "
                   "Google Meet, Zoom and Teams, and ask the receiving participant to check."),
    QStringLiteral("تتجاهل أدوات المشاركة على سطح المكتب هذا هذا الطلب. أبقِ اللوحة خارج ما تشاركه "
                   "في Google Meet "
                   "وZoom وTeams، واطلب من الطرف المستقبِل التحقق."),
};
inline const Pair gotIt { QStringLiteral("Got it"), QStringLiteral("فهمت") };

} // namespace SharingWording

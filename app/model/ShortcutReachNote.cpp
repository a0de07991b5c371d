/*
 * Turns a reach and a form into one sentence for the user. text() sends each limited reach to its
 * own helper; the helper builds the English and the Arabic wording and passes both to the caller's
 * `t`, whose result is returned unchanged. Nothing is stored between calls, so the caller asks
 * again when the reach or the language changes.
 */
#include "ShortcutReachNote.h"

namespace ShortcutReachNote {

namespace {

// Names of programs and displays stay left-to-right islands inside an
// Arabic sentence.
QString island(const char16_t *name)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it. They must stay paired: an
    // unclosed isolate would run on to the end of the paragraph and reorder the Arabic after the
    // name.
    return QChar(0x2066) + QString::fromUtf16(name) + QChar(0x2069);
}

QString x11Windows(Form form, const Translate &t)
{
    // The two-argument arg() fills by number, not by place: "Wayland" goes into both %1 and "X11"
    // into %2, even where %2 stands first.
    if (form == Form::brief)
        return t(QStringLiteral("Wayland: keys act only in Tesrano/X11 windows; full-screen "
                                "Wayland apps cover the panel."),
                 QStringLiteral("%1: تعمل المفاتيح في نوافذ Tesrano و%2 فقط، وتغطي برامج %1 بملء "
                                "الشاشة اللوحة.")
                     .arg(island(u"Wayland"), island(u"X11")));
    return t(QStringLiteral("In a Wayland session these shortcuts act only while a Tesrano "
                            "window or another X11 window has the keyboard, and a full-screen "
                            "window of a Wayland program covers the panel."),
             QStringLiteral("في جلسة %1 لا تعمل هذه الاختصارات إلا عندما تكون لوحة المفاتيح لدى "
                            "نافذة من Tesrano أو نافذة %2 أخرى، ونافذة برنامج %1 بملء الشاشة "
                            "تغطي اللوحة.")
                 .arg(island(u"Wayland"), island(u"X11")));
}

QString nowhere(Form form, const Translate &t)
{
    if (form == Form::brief)
        return t(QStringLiteral("No X11 display: the global shortcuts are off. See the Shortcuts "
                                "page."),
                 QStringLiteral("لا يوجد خادم عرض %1: الاختصارات العامة متوقفة. راجع صفحة "
                                "الاختصارات.")
                     .arg(island(u"X11")));
    // %1 is used twice and takes "X11" both times; %2 takes "XWayland" and %3 "Wayland".
    // Reordering the arguments would swap the names without any error.
    return t(QStringLiteral("No X11 display: the global shortcuts are off. Start Tesrano on an "
                            "X11 display (in a Wayland session, through XWayland) to use them."),
             QStringLiteral("لا يوجد خادم عرض %1: الاختصارات العامة متوقفة. شغّل Tesrano على "
                            "خادم عرض %1 (عبر %2 في جلسة %3) لاستخدامها.")
                 .arg(island(u"X11"), island(u"XWayland"), island(u"Wayland")));
}

} // namespace

QString text(ShortcutReach reach, Form form, const Translate &t)
{
    switch (reach) {
    case ShortcutReach::everywhere:
        return {};
    case ShortcutReach::x11Windows:
        return x11Windows(form, t);
    case ShortcutReach::nowhere:
        return nowhere(form, t);
    }
    // Reached only by a value outside the enumerators, which then gives no note, like
    // `everywhere`. Having no default case lets the compiler warn when a new reach is not handled.
    return {};
}

} // namespace ShortcutReachNote

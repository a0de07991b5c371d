/*
 * Holds the guide's wording as English and Arabic pairs in three tables indexed by step. The step
 * functions find a pair through at(), which gives null outside a table's usable rows, and hand
 * both languages to the caller's Translate, which returns the text. Nothing is cached, so a
 * language change takes effect on the next call. The example question and answer bypass the
 * tables.
 */
#include "guide/GuideTexts.h"

#include <array>

namespace {

// The members point to string literals, which last for the whole program, so the tables need no
// QString until pick() makes one.
struct Pair {
    const char *english;
    const char *arabic;
};

// Both languages are converted before `t` chooses. The conversion has to be UTF-8, as a Latin-1
// one would garble the Arabic.
QString pick(const Pair &pair, const Translate &t)
{
    return t(QString::fromUtf8(pair.english), QString::fromUtf8(pair.arabic));
}

// Indexed by step; step 0 is the welcome screen and has none of these.
const std::array<Pair, 10> titles { {
    { "", "" },
    { "A little setup.\nA smoother meeting.", "إعداد بسيط.\nاجتماع أكثر سلاسة." },
    { "An answer.\nJust a Return away.", "إجابة.\nبضغطة Return." },
    { "Right here.\nWhen you need it.", "هنا بقربك.\nحين تحتاج إليه." },
    { "Find your\ncomfortable spot.", "اختر المكان\nالأنسب لك." },
    { "Let the conversation\ncome to you.", "دع الحوار\nيصل إليك." },
    { "Your session.\nYour controls.", "جلستك.\nأنت المتحكم." },
    { "The conversation,\nbeautifully organized.", "حوارك،\nمنظم بوضوح." },
    { "Visible to you.\nCheck before you share.", "ظاهر لك.\nتحقق قبل أن تشارك." },
    { "You're ready.\nMake it your own.", "أنت جاهز.\nاجعل التجربة لك." },
} };

// Step 8 names this desktop where the text would name another computer.
const std::array<Pair, 10> details { {
    { "", "" },
    { "Click each permission card, then run the local check. Nothing is uploaded during setup.",
      "اضغط بطاقتي الأذونات ثم شغّل الفحص المحلي. لا يتم رفع أي شيء أثناء الإعداد." },
    { "Press Return in the assistant to try an example answer. You can ask a question, or let "
      "your screen provide the context.",
      "اضغط Return في المساعد لتجربة إجابة توضيحية. اكتب سؤالًا أو استخدم محتوى الشاشة كسياق." },
    { "Use your focus shortcut, or click the composer. Your answer stays right where you left "
      "it.",
      "استخدم اختصار التركيز أو اضغط حقل السؤال. تبقى إجابتك كما تركتها." },
    { "Drag the top of the assistant, or try the arrows below. During a meeting, use your "
      "movement shortcuts to keep everything in view.",
      "اسحب أعلى المساعد أو جرّب الأسهم أدناه. أثناء الاجتماع، استخدم اختصارات الحركة لإبقاء "
      "كل ما تحتاجه أمامك." },
    { "Click the waveform to try listening. In a real session, Tesrano uses the audio sources "
      "you select to help in context.",
      "اضغط الموجة لتجربة الاستماع. في الجلسة الحقيقية، يستخدم Tesrano مصادر الصوت التي "
      "تختارها للمساعدة في سياق الحوار." },
    { "Pause whenever you need a moment. Click Stop to end this demo session and reveal its "
      "example notes.",
      "توقف مؤقتًا متى احتجت. اضغط إنهاء لإغلاق الجلسة التوضيحية وعرض ملاحظاتها." },
    { "Takeaways, decisions, and next steps in one place. Try Show transcript to revisit the "
      "example conversation.",
      "النقاط المهمة والقرارات والخطوات التالية في مكان واحد. جرّب عرض التفريغ لمراجعة الحوار "
      "التوضيحي." },
    { "Click the eye to change screen-share exclusion. Tesrano stays visible and interactive "
      "on your desktop. Check the receiving view for your meeting setup.",
      "اضغط العين لتغيير الاستثناء من مشاركة الشاشة. يبقى Tesrano ظاهرًا وقابلًا للاستخدام "
      "على جهازك. تحقق من العرض لدى الطرف الآخر في اجتماعك." },
    { "Choose your language, ask a follow-up, and keep your attention on the conversation. You "
      "can replay this guide in Settings.",
      "اختر لغتك واسأل سؤال متابعة وركز على حوارك. يمكنك إعادة هذا الدليل من الإعدادات." },
} };

// Serves the steps that the hint table does not reach, 7 to 9, and also step 0 or a step out of
// range.
const Pair generalHint { "Try the highlighted control to continue", "جرّب الزر المحدد للمتابعة" };

// The rows stand in step order and end at step 6; the empty first row keeps index and step equal.
// An eighth row, with the array size raised to match, would give step 7 its own hint in place of
// the general one.
const std::array<Pair, 7> hints { {
    { "", "" },
    { "You can explore the guide before allowing access.",
      "يمكنك استكشاف الدليل قبل السماح بالوصول." },
    { "Press Return in the assistant to continue", "اضغط Return في المساعد للمتابعة" },
    { "Focus the composer to continue", "ركز على حقل السؤال للمتابعة" },
    { "Move the assistant to continue", "حرّك المساعد للمتابعة" },
    { "Start the listening demo to continue", "ابدأ عرض الاستماع للمتابعة" },
    { "Stop the demo session to continue", "أنه الجلسة التوضيحية للمتابعة" },
} };

// Takes tables of different lengths, so titles and details answer for steps 1 to 9 and hints for 1
// to 6. Null means there is no text; otherwise the pointer leads into a table that lasts for the
// whole program.
const Pair *at(const auto &table, int step)
{
    // The size is cast to int so that the comparison is signed. Step 0 is refused with the
    // negatives, which keeps the blank first row from being returned.
    if (step < 1 || step >= static_cast<int>(table.size()))
        return nullptr;
    return &table[static_cast<std::size_t>(step)];
}

} // namespace

namespace GuideTexts {

// Step 0 and steps out of range give an empty string without calling `t`.
QString title(int step, const Translate &t)
{
    const Pair *pair = at(titles, step);
    return pair ? pick(*pair, t) : QString();
}

QString detail(int step, const Translate &t)
{
    const Pair *pair = at(details, step);
    return pair ? pick(*pair, t) : QString();
}

// A missing row falls back here instead of giving an empty string: hint(6) has its own text,
// hint(7) gets the general one.
QString hint(int step, const Translate &t)
{
    const Pair *pair = at(hints, step);
    return pick(pair ? *pair : generalHint, t);
}

QString exampleQuestion(const Translate &t)
{
    return t(QStringLiteral("How can I describe my university project?"),
             QStringLiteral("كيف أصف مشروعي الجامعي؟"));
}

// Adjacent literals join without a separator, so a fragment that breaks between words must end
// with its own space. Spacing also shapes the streaming, because GuideRules::pieces() cuts at
// single spaces and leaves line breaks inside a piece: "decision.**", two line breaks and "In"
// form one piece.
QString exampleAnswer(const Translate &t)
{
    return t(QStringLiteral(
                 "**Start with the decision.**\n\nIn a university project, our team compared two "
                 "navigation designs.\n\n**What I did**\nI tested both with five classmates and "
                 "used their feedback to simplify the flow.\n\n**Make it yours**\nDescribe the "
                 "outcome you can support. Add a metric only if you measured it."),
             QStringLiteral("**ابدأ بالقرار.**\n\nفي مشروع جامعي، قارن فريقنا بين تصميمين "
                            "للتنقل.\n\n**ما فعلته**\nاختبرت التصميمين مع خمسة زملاء واستخدمت "
                            "ملاحظاتهم لتبسيط الخطوات.\n\n**اجعلها إجابتك**\nاذكر النتيجة التي "
                            "يمكنك إثباتها، وأضف الأرقام فقط إذا قستها."));
}

} // namespace GuideTexts

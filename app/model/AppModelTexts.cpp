/*
 * Turns the model's current state into what the interface shows: status and notice texts, reading
 * direction, the set of chosen sources and the overlay's height. Translated texts go through t(),
 * which picks by m_locale, so its callers pass the English and the Arabic wording together.
 * Results are worked out anew at each call and not stored, so they follow the phase, the mode and
 * the saving state of that moment.
 */
#include "AppModel.h"

#include "strings/InterfaceStrings.h"

#include "OverlayLayout.h"

#include <array>

// The English wording doubles as the table key for languages other than Arabic, so a literal
// edited at a call site without its table entry falls back to English there. Arabic comes straight
// from the argument and skips the tables.
QString AppModel::t(const QString &english, const QString &arabic) const
{
    if (m_locale == QStringLiteral("ar"))
        return arabic;
    const auto &tables = InterfaceStrings::values();
    const auto table = tables.constFind(m_locale);
    if (table != tables.constEnd()) {
        const auto entry = table->constFind(english);
        if (entry != table->constEnd())
            return *entry;
    }
    return english;
}

QString AppModel::audioChangedNotice()
{
    return QStringLiteral("Audio device changed. Check the sources, then resume.");
}

QString AppModel::restoreShortcut() const
{
    const auto labels = m_shortcuts->labels();
    const auto label = labels.find(ShortcutAction::toggle);
    // The literal stands in only when the shortcut service lists no label for toggle.
    return label != labels.end() ? label->second : QStringLiteral("Ctrl+Alt+Space");
}

bool AppModel::isRightToLeft() const
{
    // Built once, on the first call. The match is exact: "ar" is found, "ar-EG" would not be.
    static const std::array<QString, 7> rightToLeft {
        QStringLiteral("ar"), QStringLiteral("he"), QStringLiteral("fa"), QStringLiteral("ur"),
        QStringLiteral("ps"), QStringLiteral("sd"), QStringLiteral("yi"),
    };
    return std::find(rightToLeft.begin(), rightToLeft.end(), m_locale) != rightToLeft.end();
}

TrackSet AppModel::sourceSet() const
{
    TrackSet sources;
    if (m_microphone)
        sources.insert(Track::microphone);
    if (m_systemAudio)
        sources.insert(Track::system);
    return sources;
}

QString AppModel::statusText() const
{
    switch (m_phase) {
    case SessionPhase::idle:
        return t(QStringLiteral("Ready when you are"), QStringLiteral("جاهز عندما تكون مستعدًا"));
    case SessionPhase::starting:
        return t(QStringLiteral("Opening selected sources…"),
                 QStringLiteral("جارٍ فتح المصادر المحددة…"));
    case SessionPhase::listening:
        if (m_mode == QStringLiteral("capture-check"))
            return t(QStringLiteral("Source check · no upload"),
                     QStringLiteral("فحص المصدر · بدون رفع"));
        return t(QStringLiteral("Listening"), QStringLiteral("جارٍ الاستماع"));
    case SessionPhase::paused:
        return t(QStringLiteral("Paused · capture stopped"),
                 QStringLiteral("متوقف مؤقتًا · توقف الالتقاط"));
    case SessionPhase::reconnecting:
        return t(QStringLiteral("Connection interrupted"), QStringLiteral("انقطع الاتصال"));
    case SessionPhase::stopping:
    case SessionPhase::finalizing:
        return t(QStringLiteral("Finishing session…"), QStringLiteral("جارٍ إنهاء الجلسة…"));
    case SessionPhase::completed:
        // The phase alone cannot tell whether the record was stored, so its id is looked up among
        // the unsaved ones.
        if (m_saving.current() && m_saving.unsavedRecords().contains(m_saving.current()->id))
            return t(QStringLiteral("Session not saved yet"), QStringLiteral("لم تُحفظ الجلسة بعد"));
        return t(QStringLiteral("Session saved"), QStringLiteral("تم حفظ الجلسة"));
    case SessionPhase::failed:
        return t(QStringLiteral("Needs attention"), QStringLiteral("يتطلب الانتباه"));
    }
    return {};
}

// Joins up to two sentences, records first and then entries; a count of zero adds none. One record
// and three entries give the singular record sentence, a space, and the entry sentence with 3 in
// it.
std::optional<QString> AppModel::libraryNotice() const
{
    // Numbers stay a left-to-right island inside right-to-left text.
    const auto number = [this](int count) {
        const QString digits = QString::number(count);
        // The first character opens the isolate and the second closes it, so the two must stay
        // paired.
        return isRightToLeft() ? QChar(0x2066) + digits + QChar(0x2069) : digits;
    };
    QStringList lines;
    const int records = m_unreadStored.records;
    if (records == 1) {
        lines.append(t(QStringLiteral("1 saved session could not be read. Its file is kept as it "
                                      "is."),
                       QStringLiteral("تعذّرت قراءة جلسة محفوظة واحدة. يبقى ملفها كما هو.")));
    } else if (records > 1) {
        // The count goes in after translation, so each translated wording has to keep its %1.
        lines.append(
            t(QStringLiteral("%1 saved sessions could not be read. Their files are kept as they "
                             "are."),
              QStringLiteral("تعذّرت قراءة %1 من الجلسات المحفوظة. تبقى ملفاتها كما هي."))
                .arg(number(records)));
    }
    const int entries = m_unreadStored.entries;
    if (entries == 1) {
        lines.append(t(QStringLiteral("1 transcript entry could not be read and is left out."),
                       QStringLiteral("تعذّرت قراءة مقطع واحد من التفريغ، فتُرك جانبًا.")));
    } else if (entries > 1) {
        lines.append(t(QStringLiteral("%1 transcript entries could not be read and are left out."),
                       QStringLiteral("تعذّرت قراءة %1 من مقاطع التفريغ، فتُركت جانبًا."))
                         .arg(number(entries)));
    }
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u' ');
}

QString AppModel::unsavedTag() const
{
    return t(QStringLiteral("NOT SAVED"), QStringLiteral("غير محفوظة"));
}

double AppModel::overlayHeight() const
{
    // A busy request opens the answer area before its first text arrives; collapsing hides it
    // either way.
    const bool answerShown = (!m_answer.isEmpty() || m_busy) && !m_answerCollapsed;
    const bool detailsShown = !m_overlayDetails.isEmpty();
    double height = OverlayLayout::height(answerShown, detailsShown);
    // The two additions are independent: an active live session gets both, 154 in all.
    if (isActive(m_phase) || m_preparingListening || !m_listeningMessage.isEmpty())
        height += 24;
    if (showLiveTranscript())
        height += 130;
    return height;
}

bool AppModel::showLiveTranscript() const
{
    // An active live session shows the transcript even while it is empty; afterwards it stays only
    // if the current record has segments.
    return m_mode == QStringLiteral("live")
        && (isActive(m_phase)
            || (m_saving.current() && !m_saving.current()->transcript.segments().isEmpty()));
}

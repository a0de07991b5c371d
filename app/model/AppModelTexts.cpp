#include "AppModel.h"

#include "strings/InterfaceStrings.h"

#include "OverlayLayout.h"

#include <array>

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

QString AppModel::restoreShortcut() const
{
    const auto labels = m_shortcuts->labels();
    const auto label = labels.find(ShortcutAction::toggle);
    return label != labels.end() ? label->second : QStringLiteral("Ctrl+Alt+Space");
}

bool AppModel::isRightToLeft() const
{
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
        return t(QStringLiteral("Session saved"), QStringLiteral("تم حفظ الجلسة"));
    case SessionPhase::failed:
        return t(QStringLiteral("Needs attention"), QStringLiteral("يتطلب الانتباه"));
    }
    return {};
}

double AppModel::overlayHeight() const
{
    const bool answerShown = (!m_answer.isEmpty() || m_busy) && !m_answerCollapsed;
    const bool detailsShown = !m_overlayDetails.isEmpty();
    double height = OverlayLayout::height(answerShown, detailsShown);
    if (isActive(m_phase) || m_preparingListening || !m_listeningMessage.isEmpty())
        height += 24;
    if (showLiveTranscript())
        height += 130;
    return height;
}

bool AppModel::showLiveTranscript() const
{
    return m_mode == QStringLiteral("live")
        && (isActive(m_phase) || (m_current && !m_current->transcript.segments().isEmpty()));
}

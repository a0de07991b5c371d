#pragma once

#include <QString>

class QSettings;

// Typed access to the model's user preferences. Reading never fails: an absent
// or unusable value gives the key's default.
class Preferences {
public:
    static inline const QString locale = QStringLiteral("locale");
    static inline const QString appearance = QStringLiteral("appearance");
    static inline const QString captureExclusion = QStringLiteral("captureExclusionRequested.v1");
    static inline const QString listeningConsent = QStringLiteral("quickListeningConsent.v1");
    static inline const QString audioSetupComplete = QStringLiteral("audioSetup.v1.complete");
    static inline const QString tutorialStep = QStringLiteral("onboarding.v2.step");
    static inline const QString tutorialComplete = QStringLiteral("onboarding.v2.complete");
    static inline const QString tutorialInProgress = QStringLiteral("onboarding.v3.inProgress");

    explicit Preferences(QSettings &settings) : m_settings(settings) { }

    // A stored number reads as its decimal text; any other non-text value as
    // absent.
    QString text(const QString &key, const QString &fallback) const;
    bool flag(const QString &key) const;
    qint64 integer(const QString &key) const;

    void setText(const QString &key, const QString &value);
    void setFlag(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);

private:
    QSettings &m_settings;
};

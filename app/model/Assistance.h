#pragma once

#include "AnswerCheckResult.h"
#include "OverlayTurn.h"

#include "AutomaticHelpPolicy.h"
#include "TranscriptSegment.h"

#include "async/CancellationToken.h"
#include "async/OwnerLifetime.h"

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <expected>
#include <limits>
#include <memory>
#include <optional>

class AppModel;

// The answers the panel shows: manual answers to a typed question, a
// screenshot or the transcript; automatic help that checks the conversation
// for an unanswered question; the answer-now wait; the panel's turns. The
// answer, its question and the conversation are the model's published state;
// this engine fills them. The automatic help's status and whether a
// suggestion is streaming are this engine's own: it publishes them through
// its signals, which the model passes on to the views. Operations that tests
// replace on the model (ask, answer now, the automatic check and its
// cancellation) are reached through the model, so a replaced one still sees
// every call.
class Assistance : public QObject {
    Q_OBJECT

public:
    explicit Assistance(AppModel &model);
    ~Assistance() override;

    // Manual answers.
    void submitComposer();
    void ask();
    void practice();
    void cancelAnswer();
    // Keeps the shown answer as a past turn and begins a new one, unless
    // `question` is the one already shown.
    void beginOverlayAnswer(std::optional<QString> question);

    // Automatic help and answer now.
    void checkAutomaticHelp(bool requested);
    // Returns the task that tells the backend to drop a running check, if any;
    // callers may drop it without waiting.
    std::optional<QCoro::Task<>> cancelAutomaticHelp();
    void answerNow();
    // Ends an answer-now wait and its task.
    void cancelPendingAnswer();
    QString automaticHelpStatus() const;
    // What automatic help is doing, as the listening session shows it.
    const QString &automaticStatus() const { return m_automaticStatus; }
    // An automatic check is streaming its suggestion into the panel.
    bool automaticAnswerStreaming() const { return m_automaticAnswerStreaming; }
    // The user turned automatic help on or off.
    void automaticHelpSwitched(bool on);
    // The automatic check under way, if any.
    std::optional<QUuid> automaticRequestID() const { return m_automaticRequestID; }
    // The rule that picks the question to check; its count of checks limits
    // the automatic ones.
    AutomaticHelpPolicy &automaticPolicy() { return m_automaticPolicy; }

    // What the live session tells it.
    // A session starts at `now`: the count of checks starts again.
    void sessionStarted(double now);
    // Someone spoke at `at`: the conversation is not settled before a pause
    // after it.
    void conversationActive(double at) { m_lastConversationActivity = at; }
    double lastConversationActivity() const { return m_lastConversationActivity; }
    // Asks for the answer again on every tick until `deadline`.
    void awaitQuestion(double deadline);
    bool pendingAnswerNow() const { return m_pendingAnswerNow; }
    // The session ticker's second at `now`: ends an answer-now wait past its
    // deadline, or checks the conversation.
    void tick(double now);

signals:
    // Each assignment notifies, also of an unchanged value.
    void automaticStatusChanged();
    void automaticAnswerStreamingChanged();

private:
    // What a check fixes when it starts.
    struct AutomaticCheck {
        QUuid requestID;
        QUuid recordID;
        qint64 revision = 0;
        TranscriptSegment candidate;
        bool requested = false;
        QList<TranscriptSegment> sent;
    };
    // The panel state that an automatic suggestion replaced.
    struct AutomaticBackup {
        QString answer;
        QString question;
        QUuid turnID;
        QList<OverlayTurn> conversation;
    };

    void setAutomaticStatus(QString value);
    void setAutomaticAnswerStreaming(bool value);

    void requestAnswer(const QString &action);
    static QCoro::Task<> runAnswerRequest(OwnerGuard<Assistance> owner,
                                          std::optional<QCoro::Task<>> automaticDrop,
                                          QUuid requestID, QJsonObject context,
                                          std::shared_ptr<CancellationToken> cancellation);
    void finishAnswerRequest(QUuid requestID, const std::expected<void, QString> &outcome);
    void failAnswerRequest(const QString &description);
    // Keeps `answer` among the current record's suggestions.
    void keepSuggestion(const QString &answer);

    static QCoro::Task<> runAutomaticCheck(OwnerGuard<Assistance> owner, AutomaticCheck check,
                                           QJsonObject context,
                                           std::shared_ptr<CancellationToken> cancellation);
    void showPreview(const AutomaticCheck &check, const AnswerCheckResult &preview,
                     const CancellationToken &cancellation);
    void finishAutomaticCheck(const AutomaticCheck &check, const AnswerCheckResult &result,
                              bool cancelled);
    void failAutomaticCheck(const AutomaticCheck &check, const QString &description,
                            bool cancelled);
    void endAutomaticCheck(const QUuid &requestID);
    void restoreAutomaticDraft();
    static QCoro::Task<> waitForAnswerNow(OwnerGuard<Assistance> owner,
                                          std::shared_ptr<CancellationToken> cancellation);
    // One retry of a pending answer-now while paused; false once it gave up.
    bool retryAnswerNow();

    AppModel &m_model;

    QString m_automaticStatus = QStringLiteral("Listening — waiting for a question");
    bool m_automaticAnswerStreaming = false;

    std::optional<QUuid> m_requestID;
    std::shared_ptr<CancellationToken> m_requestTask;

    AutomaticHelpPolicy m_automaticPolicy;
    std::optional<QUuid> m_automaticRequestID;
    std::shared_ptr<CancellationToken> m_automaticTask;
    std::optional<AutomaticBackup> m_automaticBackup;
    double m_lastConversationActivity = -std::numeric_limits<double>::infinity();
    // The transcript revision of the session the last automatic answer was
    // given for: the same revision is not checked again.
    std::optional<qint64> m_answeredTranscriptRevision;
    std::optional<QUuid> m_answeredTranscriptSession;

    bool m_pendingAnswerNow = false;
    double m_answerNowDeadline = -std::numeric_limits<double>::infinity();
    std::shared_ptr<CancellationToken> m_pendingAnswerTask;

    OwnerLifetime<Assistance> m_lifetime;
};

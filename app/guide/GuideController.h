#pragma once

#include "guide/GuideFields.h"
#include "guide/GuideState.h"
#include "guide/rehearsal/DemoComposerState.h"
#include "guide/rehearsal/DemoToolbarState.h"
#include "guide/setup/PermissionState.h"

#include "async/OwnerLifetime.h"
#include "model/ShortcutAction.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QSizeF>

#include <cstdint>

class AppModel;

// The guide's behaviour apart from its widgets: its fields, the actions of
// its buttons and shortcuts, and the timed work that runs while it is on
// screen (the demo timer, the example answer stream, the audio refresh on
// the setup step). The widgets show state() and call in here.
class GuideController : public QObject {
    Q_OBJECT

public:
    GuideController(AppModel &model, bool reduceMotion, QObject *parent = nullptr);
    ~GuideController() override;

    AppModel &model() const { return m_model; }
    const GuideFields &fields() const { return m_fields; }
    bool reduceMotion() const { return m_reduceMotion; }
    int step() const;
    GuideState state() const;
    PermissionInputs permissionInputs() const;
    DemoToolbarState toolbarState() const;
    DemoComposerState composerState() const;
    QString t(const QString &english, const QString &arabic) const;

    // The guide came on screen or left it.
    void appear();
    void disappear();
    bool shown() const { return m_shown; }
    // The application became the active one again.
    void applicationActivated();

    // Buttons of the column.
    void primary();
    void back();
    void secondary();

    void handleShortcut(ShortcutAction action);
    void submit();
    void setQuestion(const QString &question);
    void setComposerFocused(bool focused);
    // The drag surface of step 4, with the pointer's whole travel.
    void dragChanged(QSizeF travel);
    void dragEnded(QSizeF travel);
    void dragCancelled();

    // The rehearsal's toolbar; a control the step does not enable does
    // nothing.
    void pressDemoControl(DemoControl control);
    void toggleTranscript();

signals:
    // A field changed; the model's own changes come through its signals.
    void changed();

private:
    void stepMaybeChanged();
    void refreshAudioOnSetupStep();
    void startAnswerStream();
    void stopTimedWork();
    // Starts the demo timer while its clock counts on screen and ends it
    // otherwise, so that a guide where nothing moves never wakes the app.
    void syncDemoTimer();
    static QCoro::Task<> runDemoTimer(OwnerGuard<GuideController> owner, std::uint64_t run);
    static QCoro::Task<> streamExample(OwnerGuard<GuideController> owner, std::uint64_t run);

    AppModel &m_model;
    const bool m_reduceMotion;
    GuideFields m_fields;
    int m_lastStep;
    bool m_shown = false;
    // The timer and the answer stream that run now are the ones with these
    // numbers; raising one ends its task at its next wake.
    std::uint64_t m_timerRun = 0;
    bool m_timerRunning = false;
    std::uint64_t m_streamRun = 0;
    OwnerLifetime<GuideController> m_lifetime;
};

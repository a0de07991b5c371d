#pragma once

#include "guide/GuideShortcuts.h"
#include "guide/GuideState.h"
#include "guide/setup/PermissionState.h"

#include "model/ShortcutAction.h"

#include <QWidget>

#include <map>

class AppModel;
class GuideLabel;
class GuideParagraph;
class KeyCap;
class MovementCluster;
class PermissionControls;
class PrimaryButton;
class ProgressCapsules;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

// The guide's left column on steps 1 to 9: brand and step counter, the
// step's title and text, what the step adds (the setup controls, a key cap,
// the arrow keys), Continue, the hint, Back and Skip, and the footer with
// the language picker and the progress capsules. Keeps no state: sync()
// shows what it is given.
class InstructionColumn : public QWidget {
    Q_OBJECT

public:
    InstructionColumn(AppModel &model, QWidget *parent = nullptr);

    // What the column shows besides the guide's state.
    struct Extras {
        PermissionControlsState permission;
        GuideShortcuts shortcuts;
        std::map<ShortcutAction, QString> shortcutLabels;
        QString movePrefix;
        QString languageName;
    };
    void sync(const GuideState &state, const Extras &extras);

    PrimaryButton *primary() const { return m_primary; }

signals:
    void primaryClicked();
    void backClicked();
    void secondaryClicked();
    void moveRequested(ShortcutAction action);
    void consentToggled(bool consent);
    void openSettings();

private:
    QWidget *buildHeader();
    QWidget *buildNavigation();
    QWidget *buildFooter(AppModel &model);
    // Takes the focus off Continue as it greys out: to the step's own check
    // box where it has one, else to the column, where no key does anything.
    void parkFocus(const GuideState &state);

    GuideLabel *m_counter;
    GuideLabel *m_title;
    GuideParagraph *m_detail;
    QSpacerItem *m_extrasGap;
    PermissionControls *m_permission;
    KeyCap *m_keycap;
    MovementCluster *m_movement;
    GuideLabel *m_shortcutNote;
    QSpacerItem *m_primaryGap;
    PrimaryButton *m_primary;
    GuideLabel *m_hint;
    QPushButton *m_back;
    QPushButton *m_secondary;
    GuideLabel *m_language;
    ProgressCapsules *m_progress;
    QVBoxLayout *m_stack;
};

#pragma once

#include "overlay/toolbar/ToolbarState.h"

#include "kit/Theme.h"

#include <QWidget>

#include <array>
#include <optional>

class AppModel;
class LanguagePicker;
class ActivitySpinner;
class OverlayControlButton;
class OverlayIcon;
class QAction;
class QMenu;

// The panel's bottom row: language, settings, snapshot, the exclusion eye,
// the tools menu, listening, "Answer now" and stop while a session runs,
// History and the answer's chevron. Keeps no state of its own: `sync`
// applies the model's state to the controls in place, and each control calls
// one operation of the model.
class OverlayToolbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 54;

    explicit OverlayToolbar(AppModel &model, QWidget *parent = nullptr);

    void sync();

    static ToolbarInput inputOf(const AppModel &model);

    const ToolbarState &state() const { return m_state; }
    QMenu *toolsMenu() const { return m_toolsMenu; }

private:
    OverlayControlButton *addButton(const QString &name);
    void snapshot();
    void openTools();
    void runTool(int entry);

    AppModel &m_model;
    ToolbarState m_state;
    // The scheme of the last sync; unset before the first.
    std::optional<ColorScheme> m_syncedScheme;
    LanguagePicker *m_language;
    OverlayControlButton *m_settings;
    OverlayControlButton *m_snapshot;
    OverlayControlButton *m_exclusion;
    OverlayIcon *m_eye;
    OverlayControlButton *m_tools;
    QMenu *m_toolsMenu;
    std::array<QAction *, 5> m_toolsEntries {};
    OverlayControlButton *m_listening;
    OverlayIcon *m_waveform;
    ActivitySpinner *m_spinner;
    OverlayControlButton *m_answerNow;
    OverlayControlButton *m_stop;
    OverlayControlButton *m_history;
    OverlayControlButton *m_chevron;
    OverlayIcon *m_chevronIcon;
};

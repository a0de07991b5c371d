#pragma once

#include "guide/setup/PermissionState.h"

#include <QWidget>

class GuideLabel;
class QCheckBox;
class QPushButton;

// Under the setup step's text: the consent checkbox, the setup message and
// the link to the sound settings.
class PermissionControls : public QWidget {
    Q_OBJECT

public:
    explicit PermissionControls(QWidget *parent = nullptr);

    void sync(const PermissionControlsState &state);
    // Gives the consent check box the focus; false while it is greyed out.
    bool focusConsent();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void consentToggled(bool consent);
    void openSettings();

private:
    QCheckBox *m_consent;
    // The consent sentence wraps beside the box; a click on it ticks the box.
    GuideLabel *m_consentText;
    GuideLabel *m_message;
    QPushButton *m_settings;
};

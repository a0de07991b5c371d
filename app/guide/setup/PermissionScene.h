#pragma once

#include "guide/setup/PermissionState.h"

#include <QWidget>

#include <array>

class GuideLabel;
class PermissionCard;

// The stage of the setup step: a heading, one card per setup action and a
// closing line.
class PermissionScene : public QWidget {
    Q_OBJECT

public:
    PermissionScene(bool reduceMotion, QWidget *parent = nullptr);

    PermissionCard *card(AudioSetupAction action) const;
    void sync(const QList<PermissionCardState> &cards, const QString &heading,
              const QString &closing);

signals:
    void cardPressed(AudioSetupAction action);

private:
    GuideLabel *m_heading;
    std::array<PermissionCard *, 3> m_cards;
    GuideLabel *m_closing;
};

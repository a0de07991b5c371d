#pragma once

#include "overlay/toolbar/StatusLineState.h"

#include <QWidget>

class StatusDot;
class ThemedLabel;

// The panel's status line: a dot and one line saying what listening does.
class StatusLine : public QWidget {
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent = nullptr);

    void sync(const StatusLineState &state);
    // Whether `message` shows whole on the line of a panel `panelWidth` wide.
    bool fits(const QString &message, int panelWidth) const;

private:
    StatusDot *m_dot;
    ThemedLabel *m_message;
};

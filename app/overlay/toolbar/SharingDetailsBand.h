#pragma once

#include "overlay/toolbar/SharingDetailsState.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class Tag;

// The panel's band that explains exclusion from screen sharing, closed by
// "Got it".
class SharingDetailsBand : public QWidget {
    Q_OBJECT
public:
    explicit SharingDetailsBand(QWidget *parent = nullptr);

    void sync(const SharingDetailsState &state);

    // Set by the owner: "Got it" empties the model's overlay details.
    std::function<void()> onClose;

private:
    QLabel *m_title;
    Tag *m_tag;
    QLabel *m_explanation;
    QLabel *m_note;
    QPushButton *m_close;
};

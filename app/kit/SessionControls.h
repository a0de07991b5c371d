#pragma once

#include <QWidget>

class ActionButton;
class AppModel;
class ThemedLabel;

// The row that starts, pauses, resumes and stops the session, with the
// elapsed time at its trailing end. Follows the model's phase, elapsed time
// and language; keeps no state of its own.
class SessionControls : public QWidget {
    Q_OBJECT

public:
    explicit SessionControls(AppModel &model, QWidget *parent = nullptr);

    static constexpr int spacing = 12;

private:
    void sync();
    void showTime(const QString &text);
    void pressFirst();

    AppModel &m_model;
    ActionButton *m_first;
    ActionButton *m_stop;
    ThemedLabel *m_time;
};

#pragma once

#include "async/SystemClock.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QProgressBar>

// The answer's indeterminate progress bar at its smallest size, drawn as the
// Fusion style draws one: a filled bar whose faint stripes slide along. The
// style moves them a pixel at every frame and repaints the bar each time;
// here they move in a few larger steps a second, and a step that falls due
// while the panel repaints for something else is drawn in that paint. With
// reduced motion the stripes stand still.
class ActivityBar : public QProgressBar {
    Q_OBJECT

public:
    // Seconds between two steps, and the pixels a step moves the stripes.
    // Four steps a second, a quarter of the stripes' period each: a step
    // shorter than half the period still reads as a slide in one direction,
    // and each step costs the panel a paint and a flush to the X server.
    static constexpr double frame = 0.25;
    static constexpr int stride = 6;

    explicit ActivityBar(bool reduceMotion, QWidget *parent = nullptr);
    ~ActivityBar() override;

    // The motion runs on `clock`, which must outlive the bar.
    void setClock(Clock &clock);
    // How far the stripes stand from their start, in pixels: what a paint
    // now draws.
    int offset() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<> move(QPointer<ActivityBar> bar, quint64 generation, Clock *clock);
    void start();
    void stop();
    // Marks the bar for the next paint when its stripes moved since the last.
    void takeStep();

    bool m_reduceMotion;
    // Bumped by every start and stop: a motion that wakes to another value
    // ends.
    quint64 m_generation = 0;
    double m_origin = 0;
    int m_painted = -1;
    QPointer<QWidget> m_window;
    // The bar's own clock unless one is given: the bar ends its waits when
    // it goes, so no motion stays suspended after it.
    SystemClock m_ownClock;
    Clock *m_clock = &m_ownClock;
};

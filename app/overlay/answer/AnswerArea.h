#pragma once

#include "async/SystemClock.h"
#include "overlay/answer/AnswerAreaState.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

class ActivityBar;
class AnswerTurn;
class LatestButton;
class OverlayIconButton;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;
class ThemedLabel;

// The panel's answer band: the header (title, example tag, progress, copy),
// the scrolling conversation of earlier turns and the current one, the
// "Latest" capsule while the end is out of view, and the error line.
//
// A new turn, and every time the area comes into view, scrolls the current
// turn to the top after a short wait; a growing answer is never followed, so
// the user reads it from its start.
class AnswerArea : public QWidget {
    Q_OBJECT

public:
    struct ScrollTiming {
        double wait = 0.08;
        int easeMilliseconds = 250;
    };

    explicit AnswerArea(QWidget *parent = nullptr);
    ~AnswerArea() override;

    void sync(const AnswerAreaState &state);
    // The scroll wait and the activity bar's motion run on `clock`, which
    // must outlive the area.
    void setScrollTiming(Clock &clock, ScrollTiming timing);

    bool atBottom() const { return m_atBottom; }
    int viewportHeight() const { return m_viewportHeight; }
    QScrollArea *scrollArea() const { return m_scroll; }
    AnswerTurn *currentTurn() const { return m_current; }
    // The earlier turns' widgets, oldest first.
    QList<AnswerTurn *> earlierTurns() const;
    // Scrolls at once so the last blocks of the previous turn stand above
    // the current turn, which keeps at least half the view; nothing without
    // an earlier turn. A picture of a follow-up then shows both turns.
    void showPreviousTurnEnd();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<> scrollToTurnLater(QPointer<AnswerArea> area, quint64 generation,
                                           Clock *clock, double wait);
    void syncEarlierTurns(const QList<AnswerTurnView> &turns);
    void scheduleTurnScroll();
    void scrollTo(int value);
    void scrollToCurrentTurn();
    void scrollToEnd();
    void updateAtBottom();
    void placeLatest();
    void copy();

    ThemedLabel *m_title;
    ThemedLabel *m_example;
    ActivityBar *m_progress;
    OverlayIconButton *m_copy;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    AnswerTurn *m_current;
    QWidget *m_end;
    LatestButton *m_latest;
    ThemedLabel *m_error;
    QPropertyAnimation *m_animation;

    AnswerAreaState m_state;
    // Whether `m_state` was shown yet.
    bool m_synced = false;
    std::map<QUuid, AnswerTurn *> m_earlier;
    QList<QUuid> m_earlierOrder;
    std::optional<QUuid> m_turnID;
    bool m_atBottom = true;
    bool m_atBottomCheckQueued = false;
    int m_viewportHeight = 180;
    // Bumped by every new scroll run, a hide and a new turn: a run that
    // wakes to another value does nothing.
    quint64 m_scrollGeneration = 0;
    // The area's own clock unless one is given: the area ends its waits when
    // it goes, so no scroll run stays suspended after it.
    SystemClock m_ownClock;
    Clock *m_clock = &m_ownClock;
    ScrollTiming m_timing;
};

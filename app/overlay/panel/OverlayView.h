#pragma once

#include "overlay/answer/AnswerAreaState.h"
#include "overlay/panel/OverlayViewState.h"

#include "kit/ColorScheme.h"

#include "SessionRecord.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class AnswerArea;
class AppModel;
class ComposerRow;
class LiveTranscriptBand;
class OverlayToolbar;
class SharingDetailsBand;
class StatusLine;

// The whole content of the assistant panel: a column of fixed-height rows
// over their glass bands, with rounded corners. Rows are made once and shown
// or hidden in place, so focus and scroll state inside them survive. Dragging
// the background moves the panel; its edges resize it.
class OverlayView : public QWidget {
    Q_OBJECT

public:
    explicit OverlayView(AppModel &model, QWidget *parent = nullptr);

    static constexpr double cornerRadius = 20;

    // Applies the model's state; asks for a resize when the wanted height
    // changed since the last sync.
    void sync();
    void focusComposer();
    void setReduceTransparency(bool reduce);
    // Without a compositor nothing shows through: the glass is opaque.
    void setComposited(bool composited);

    const OverlayViewState &state() const { return m_state; }
    QWidget *row(OverlayRow row) const { return m_rows.at(row); }
    ComposerRow *composer() const { return m_composer; }
    AnswerArea *answerArea() const { return m_answerArea; }
    StatusLine *statusLine() const { return m_statusLine; }

    // Sizes the panel to the model's height; set by whoever installs the
    // panel's controller.
    std::function<void()> resizeToContent;
    // Makes the panel stop taking keystrokes.
    std::function<void()> resignKey;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    OverlayViewInputs inputs() const;
    void placeRows();
    // The glass of the rows within `area`, in the view's coordinates: the
    // level bars paint what lies under them themselves.
    void paintGround(QPainter &painter, const QRect &area) const;
    void syncBands();
    // After a change of the running record: the whole panel for another
    // record, the live transcript alone for the same one.
    void syncCurrent();
    void syncTranscript(const std::optional<SessionRecord> &current);
    // A level change touches the level bars alone: it comes with every frame.
    void syncMeters();
    // The composer, answer and status rows' contents.
    void syncContent();
    void syncAnswer();
    AnswerAreaState answerAreaState() const;
    // Where a frame dragged by the pointer may go: inside the work area of
    // the screen under the pointer.
    QPoint onScreen(const QRect &frame, QPoint pointer);

    QPointer<AppModel> m_model;
    std::map<OverlayRow, QWidget *> m_rows;
    OverlayToolbar *m_toolbar;
    LiveTranscriptBand *m_liveTranscript;
    SharingDetailsBand *m_details;
    ComposerRow *m_composer;
    AnswerArea *m_answerArea;
    StatusLine *m_statusLine;
    OverlayViewState m_state;
    // Where the rows of `m_state` lie at the panel's height, as last placed:
    // the ground's paint asks on every paint, most of them a level bar's.
    QList<OverlayRowPlacement> m_placements;
    // Whether the rows were laid out for `m_state` yet.
    bool m_laidOut = false;
    // What of the running record the panel beyond its live transcript shows,
    // as the last change of the record found it: which record, and whether
    // it is the example.
    struct ShownRecord {
        QUuid id;
        bool isExample = false;
        bool operator==(const ShownRecord &) const = default;
    };
    std::optional<ShownRecord> m_shownRecord;
    // The scheme last applied to the panel.
    std::optional<ColorScheme> m_scheme;
    // The wanted height of the last sync.
    std::optional<int> m_height;
    bool m_reduceTransparency = false;
    // A move (no edges) or resize the view makes itself, from where the
    // pointer was pressed and the frame then.
    struct Drag {
        QPoint pointer;
        QRect frame;
        Qt::Edges edges;
    };
    std::optional<Drag> m_drag;
    bool m_composited = true;
};

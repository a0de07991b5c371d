/*
 * Turns changes of the model into the panel's rows and paints the glass behind them. Each signal
 * leads to the narrowest sync that covers it; sync() derives a new view state, lays the rows out
 * again only if that state differs, then refreshes the contents. The partial syncs read the stored
 * state, so it has to be up to date before they run. Mouse presses on the background are handed to
 * the window system where it takes them, and are otherwise followed here until the button is
 * released.
 */
#include "overlay/panel/OverlayView.h"

#include "overlay/answer/AnswerArea.h"
#include "overlay/answer/ComposerRow.h"
#include "overlay/panel/OverlayGlass.h"
#include "overlay/toolbar/OverlayToolbar.h"
#include "overlay/toolbar/SharingDetailsBand.h"
#include "overlay/toolbar/StatusLine.h"
#include "overlay/transcript/LiveTranscriptBand.h"

#include "kit/Theme.h"
#include "model/AppModel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The model's texts in the language it shows.
Translate translateIn(const AppModel &model)
{
    // Holds a reference to the model, so the function must not outlive it; the syncs make a new
    // one for each run.
    return [&model](const QString &english, const QString &arabic) {
        return model.t(english, arabic);
    };
}

// How close to an edge a press resizes the panel instead of moving it.
constexpr int resizeMargin = 5;

// Tests each side by itself, so a press at (2, 3) gives the left and top edges together and
// resizes from the corner. In a window 400 wide the right edge begins at x = 395. No edges means a
// move.
Qt::Edges edgesAt(const QPoint &position, const QSize &size)
{
    Qt::Edges edges;
    if (position.x() < resizeMargin)
        edges |= Qt::LeftEdge;
    if (position.x() >= size.width() - resizeMargin)
        edges |= Qt::RightEdge;
    if (position.y() < resizeMargin)
        edges |= Qt::TopEdge;
    if (position.y() >= size.height() - resizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

// Puts `content` into a row, filling it.
template<typename Content> Content *fillRow(QWidget *row, Content *content)
{
    // The layout makes the row the parent of the content, so content created without a parent is
    // still deleted with the view.
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return content;
}

} // namespace

OverlayView::OverlayView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(&model)
{
    setObjectName(QStringLiteral("overlay.view"));
    setFocusPolicy(Qt::ClickFocus);
    // All rows are made before any is filled, because row() looks them up with at(), which throws
    // for a missing one. The view has no layout of its own: placeRows() sets their positions.
    for (const OverlayRow row : allOverlayRows) {
        auto *widget = new QWidget(this);
        widget->setObjectName(overlayRowObjectName(row));
        widget->setFixedHeight(overlayRowHeight(row));
        m_rows.emplace(row, widget);
    }
    m_toolbar = fillRow(row(OverlayRow::toolbar), new OverlayToolbar(model));
    m_liveTranscript = fillRow(row(OverlayRow::liveTranscript), new LiveTranscriptBand);
    // Lets the band paint the panel's glass under its own widgets. Shifting the painter back by
    // the widget's offset makes view coordinates land right: for a widget at (10, 80) in the view,
    // the view's point (10, 80) is drawn at the widget's (0, 0).
    m_liveTranscript->setGround([this](QPainter &painter, const QWidget &over) {
        const QPoint offset = over.mapTo(this, QPoint());
        painter.save();
        painter.translate(-offset);
        paintGround(painter, QRect(offset, over.size()));
        painter.restore();
    });
    m_details = fillRow(row(OverlayRow::details), new SharingDetailsBand);
    // An empty details text is what takes the row out of the view state.
    m_details->onClose = [this] {
        if (m_model)
            m_model->setOverlayDetails(QString());
    };
    // What only the bands show, without a change of the rows.
    for (const auto change :
         { &AppModel::presentationChanged, &AppModel::answerCheckInProgressChanged,
           &AppModel::automaticHelpChanged })
        connect(&model, change, this, &OverlayView::syncBands);
    connect(&model, &AppModel::metersChanged, this, &OverlayView::syncMeters);
    m_composer = fillRow(row(OverlayRow::composer), new ComposerRow(model));
    m_answerArea = fillRow(row(OverlayRow::answer), new AnswerArea);
    m_statusLine = fillRow(row(OverlayRow::status), new StatusLine);
    // None of these values is an input of the view state, so they cannot change which rows show
    // and need no full sync.
    for (const auto change :
         { &AppModel::promptChanged, &AppModel::errorChanged, &AppModel::answerQuestionChanged,
           &AppModel::answerTurnIDChanged, &AppModel::overlayConversationChanged,
           &AppModel::automaticAnswerStreamingChanged, &AppModel::tutorialDemoChanged })
        connect(&model, change, this, &OverlayView::syncContent);

    // A delta of a streaming answer comes many times a second: it touches the
    // answer row alone unless it changes which rows show.
    connect(&model, &AppModel::answerChanged, this, &OverlayView::syncAnswer);
    // These can change the rows, the direction, the scheme or the language of the texts, so they
    // take the full path.
    for (const auto change :
         { &AppModel::busyChanged, &AppModel::answerCollapsedChanged,
           &AppModel::overlayDetailsChanged, &AppModel::phaseChanged,
           &AppModel::preparingListeningChanged, &AppModel::listeningMessageChanged,
           &AppModel::modeChanged, &AppModel::localeChanged, &AppModel::appearanceChanged })
        connect(&model, change, this, &OverlayView::sync);
    // Every transcript message changes the running record, many times a
    // second: it touches the live transcript alone unless another record
    // became current.
    connect(&model, &AppModel::currentChanged, this, &OverlayView::syncCurrent);
    // Has to come last: it fills the contents of the rows through the pointers set above.
    sync();
}

void OverlayView::sync()
{
    if (!m_model)
        return;
    const OverlayViewState state = OverlayViewState::from(inputs());
    // Most notifications leave the rows as they are: those then cost no
    // layout and no repaint of the whole panel.
    const bool rowsChanged = !m_laidOut || !(state == m_state);
    // Replaced only after the comparison with the old state, and before the syncs below, which
    // read the shown rows and the expansion from it.
    m_state = state;
    if (rowsChanged) {
        m_laidOut = true;
        for (const OverlayRow row : allOverlayRows)
            m_rows.at(row)->setVisible(m_state.rows.contains(row));
        setLayoutDirection(m_state.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        placeRows();
        update();
    }
    // A new palette reaches every widget of the panel: only for a new scheme.
    const ColorScheme scheme = m_state.light ? ColorScheme::light : ColorScheme::dark;
    if (m_scheme != scheme) {
        m_scheme = scheme;
        Theme::apply(this, scheme);
    }
    syncBands();
    syncContent();

    // The first height is not a change: the controller sizes the panel itself
    // when it shows it.
    const int height = m_state.height();
    const bool changed = m_height && *m_height != height;
    // Composer and toolbar alone want 58 + 54 = 112; opening the details makes it 288 and asks for
    // a resize. The new height is stored before the callback, so a sync started from inside it
    // sees no change and does not ask again.
    m_height = height;
    if (changed && resizeToContent)
        resizeToContent();
}

void OverlayView::syncAnswer()
{
    if (!m_model)
        return;
    // The first text of an answer can open the answer row, when the model is not busy already. The
    // full sync then updates the answer too, so nothing is left to do here.
    if (!(OverlayViewState::from(inputs()) == m_state)) {
        sync();
        return;
    }
    m_answerArea->sync(answerAreaState());
}

void OverlayView::syncCurrent()
{
    if (!m_model)
        return;
    const std::optional<SessionRecord> current = m_model->current();
    std::optional<ShownRecord> shown;
    if (current)
        shown = ShownRecord { current->id, current->isExample };
    // Stores the new record's identity and compares the old one with it in one step. Only the id
    // and the example flag count, so a growing transcript remains the same record, while the first
    // record, or losing it, gives a full sync.
    if (std::exchange(m_shownRecord, shown) != shown) {
        sync();
        return;
    }
    syncTranscript(current);
}

void OverlayView::syncTranscript(const std::optional<SessionRecord> &current)
{
    // A hidden transcript is left stale to save work; when its row appears, sync() comes through
    // here again. Callers have checked that the model still exists.
    if (!m_state.rows.contains(OverlayRow::liveTranscript))
        return;
    const AppModel &model = *m_model;
    const Translate t = translateIn(model);
    m_liveTranscript->sync(
        liveTranscriptState({ .transcript = current ? &current->transcript : nullptr,
                              .meters = model.meters(),
                              .phase = model.phase(),
                              .automaticHelp = model.automaticHelp() },
                            t));
}

void OverlayView::syncBands()
{
    if (!m_model)
        return;
    const AppModel &model = *m_model;
    const Translate t = translateIn(model);
    m_toolbar->sync();
    syncTranscript(model.current());
    if (m_state.rows.contains(OverlayRow::details))
        m_details->sync(sharingDetailsState(model.overlayDetails(),
                                            model.presentation().exclusionRequested(), t));
}

// Skipping a hidden row loses nothing, since the transcript's own sync also passes the meters when
// the row appears.
void OverlayView::syncMeters()
{
    if (!m_model || !m_state.rows.contains(OverlayRow::liveTranscript))
        return;
    m_liveTranscript->syncMeters(liveTranscriptMeters(m_model->meters()));
}

void OverlayView::focusComposer()
{
    m_composer->focusField();
}

void OverlayView::syncContent()
{
    if (!m_model)
        return;
    const AppModel &model = *m_model;
    const Translate t = translateIn(model);
    // These three rows are updated even while hidden, unlike the transcript and details. The
    // expansion comes from the stored state, not from the model.
    m_composer->sync(
        ComposerState::from({ model.prompt(), model.busy(), model.error(), m_state.expanded }, t));
    m_answerArea->sync(answerAreaState());
    m_statusLine->sync(StatusLineState::from(
        { model.listeningMessage(), model.preparingListening(), model.phase(), model.sourceSet() },
        t));
}

// Reads the model without a check, as inputs() does: callers make sure first that it still exists.
AnswerAreaState OverlayView::answerAreaState() const
{
    const AppModel &model = *m_model;
    const Translate t = translateIn(model);
    const std::optional<SessionRecord> current = model.current();
    return AnswerAreaState::from(
        {
            .conversation = model.overlayConversation(),
            .answerQuestion = model.answerQuestion(),
            .answer = model.answer(),
            .answerTurnID = model.answerTurnID(),
            .busy = model.busy(),
            .automaticAnswerStreaming = model.automaticAnswerStreaming(),
            .tutorialDemo = model.tutorialDemo(),
            .currentIsExample = current && current->isExample,
            .error = model.error(),
        },
        t);
}

void OverlayView::setComposited(bool composited)
{
    m_composited = composited;
    update();
}

void OverlayView::setReduceTransparency(bool reduce)
{
    m_reduceTransparency = reduce;
    update();
}

OverlayViewInputs OverlayView::inputs() const
{
    const AppModel &model = *m_model;
    return {
        .answer = model.answer(),
        .busy = model.busy(),
        .answerCollapsed = model.answerCollapsed(),
        .showLiveTranscript = model.showLiveTranscript(),
        .overlayDetails = model.overlayDetails(),
        .sessionActive = isActive(model.phase()),
        .preparingListening = model.preparingListening(),
        .listeningMessage = model.listeningMessage(),
        .rightToLeft = model.isRightToLeft(),
        .appearance = model.appearance(),
    };
}

// Places the rows by the height the view has now, which may differ from the one it wants until the
// panel is resized; resizeEvent() then places them again.
void OverlayView::placeRows()
{
    m_placements = m_state.placements(height());
    for (const OverlayRowPlacement &placement : m_placements) {
        QWidget *widget = m_rows.at(placement.row);
        // The fixed height must change before the geometry: Qt holds a widget to its minimum and
        // maximum size, so a shortened answer row would otherwise keep its old height.
        widget->setFixedHeight(placement.height);
        widget->setGeometry(0, placement.top, width(), placement.height);
    }
}

void OverlayView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paintGround(painter, event->rect());
}

void OverlayView::paintGround(QPainter &painter, const QRect &area) const
{
    // The painter may be one lent by the live transcript, so the hint and the clip set here are
    // undone at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Most paints are small (a level bar, a transcript line) and away from
    // the rounded corners: an antialiased clip path over the whole panel
    // would cost them more than their own drawing.
    const int corner = static_cast<int>(std::ceil(cornerRadius));
    // Leaves out the left and right 20 pixels at full height, as `middle` leaves out the top and
    // bottom 20 at full width. An area wholly inside either strip cannot touch a corner and needs
    // no clip.
    const QRect inner = rect().adjusted(corner, 0, -corner, 0);
    const QRect middle = rect().adjusted(0, corner, 0, -corner);
    if (!inner.contains(area) && !middle.contains(area)) {
        QPainterPath shape;
        shape.addRoundedRect(rect(), cornerRadius, cornerRadius);
        painter.setClipPath(shape);
    }
    for (const OverlayRowPlacement &placement : m_placements) {
        const QRect band(0, placement.top, width(), placement.height);
        if (!band.intersects(area))
            continue;
        const OverlayGlass::Band glass = overlayRowBand(placement.row);
        // The backing goes first, as the tint is blended over it; with reduced transparency the
        // opaque tint hides it completely.
        painter.fillRect(band, OverlayGlass::backing(glass, m_state.light, m_composited));
        painter.fillRect(band, OverlayGlass::tint(glass, m_state.light, m_reduceTransparency));
    }
    painter.restore();
}

void OverlayView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRows();
}

void OverlayView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The field lets go of the focus first; giving up the keyboard follows only while the model
    // has the overlay on and a handler is set.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    if (m_model && m_model->overlay() && resignKey)
        resignKey();
}

void OverlayView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    QWindow *handle = window()->windowHandle();
    // Edges are measured on the window, not the view, since the window is what gets resized.
    const Qt::Edges edges = edgesAt(mapTo(window(), event->position().toPoint()), window()->size());
    // A window the window manager does not manage moves and resizes itself.
    const bool managed = handle && !(handle->flags() & Qt::BypassWindowManagerHint);
    // Once the window system takes the drag, no drag is recorded and mouseMoveEvent() does
    // nothing. If it refuses, the view follows the pointer itself.
    if (managed && edges && handle->startSystemResize(edges))
        return;
    if (managed && !edges && handle->startSystemMove())
        return;
    m_drag = Drag { event->globalPosition().toPoint(), window()->geometry(), edges };
}

void OverlayView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drag)
        return;
    // The whole distance since the press, applied to the frame as it was then. Steps held back by
    // a limit therefore do not add up, and the panel meets the pointer again when it returns.
    const QPoint by = event->globalPosition().toPoint() - m_drag->pointer;
    QRect frame = m_drag->frame;
    if (!m_drag->edges) {
        window()->move(onScreen(frame.translated(by), event->globalPosition().toPoint()));
        return;
    }
    const QSize least = window()->minimumSize();
    const QSize most = window()->maximumSize();
    const QRect from = m_drag->frame;
    // QRect's right() is left + width - 1, so a width w puts the left edge at right + 1 - w. With
    // right at 499 and widths from 300 to 600, the left edge may go from -100 to 200 while the
    // right one stays.
    if (m_drag->edges & Qt::LeftEdge)
        frame.setLeft(std::clamp(from.left() + by.x(), from.right() + 1 - most.width(),
                                 from.right() + 1 - least.width()));
    // The same rule from the other side: with left at 100 and those widths, the right edge may go
    // from 399 to 699.
    if (m_drag->edges & Qt::RightEdge)
        frame.setRight(std::clamp(from.right() + by.x(), from.left() - 1 + least.width(),
                                  from.left() - 1 + most.width()));
    if (m_drag->edges & Qt::TopEdge)
        frame.setTop(std::clamp(from.top() + by.y(), from.bottom() + 1 - most.height(),
                                from.bottom() + 1 - least.height()));
    if (m_drag->edges & Qt::BottomEdge)
        frame.setBottom(std::clamp(from.bottom() + by.y(), from.top() - 1 + least.height(),
                                   from.top() - 1 + most.height()));
    window()->setGeometry(frame);
}

QPoint OverlayView::onScreen(const QRect &frame, QPoint pointer)
{
    // The window manager keeps no unmanaged window on screen: the drag keeps
    // it inside the work area of the screen under the pointer, as the
    // keyboard's moves keep it inside its screen.
    const QScreen *screen = QGuiApplication::screenAt(pointer);
    // No screen is found when the pointer lies in a gap between screens; the window's own screen
    // then sets the limits.
    if (!screen)
        screen = window()->screen();
    if (!screen)
        return frame.topLeft();
    const QRect area = screen->availableGeometry();
    // On an area from 0 to 1919 a frame 600 wide may start at 0 to 1320. A frame larger than the
    // area would put the upper limit below the lower, which std::clamp does not allow; the inner
    // max prevents that and pins the frame to the left or top.
    return {
        std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())),
        std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()))
    };
}

// Later pointer moves are ignored until another press records a drag.
void OverlayView::mouseReleaseEvent(QMouseEvent *)
{
    m_drag.reset();
}

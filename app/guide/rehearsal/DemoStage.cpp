#include "guide/rehearsal/DemoStage.h"

#include "guide/call/CallScene.h"
#include "guide/call/GuideMedia.h"
#include "guide/common/DropShadow.h"
#include "guide/common/EaseInOut.h"
#include "guide/common/GridBackground.h"
#include "guide/rehearsal/DemoReplica.h"
#include "guide/rehearsal/DottedOutline.h"
#include "guide/rehearsal/StageGeometry.h"

#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int columnSpacing = 8;
// Empty space under the column, inside the centring.
constexpr int belowColumn = 36;
// Kept free above the column, and below it over the caption's room, where
// the stage is too low for the column at its natural height.
constexpr int edgeMargin = 20;
// The call's video never shrinks below this to make room.
constexpr double smallestVideo = 40;
constexpr int expansionMilliseconds = 240;

} // namespace

DemoStage::DemoStage(bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_reduceMotion(reduceMotion),
      m_grid(new GridBackground(GridStyle::onboarding(), this)), m_replica(new DemoReplica(this)),
      m_call(new CallScene(GuideMedia::folder(), reduceMotion, this)),
      m_callShadow(new DropShadow({ 0.3, 28, 14, CallScene::cornerRadius }, this)),
      m_replicaShadow(new DropShadow({ 0.32, 22, 10, DemoReplica::radius }, this)),
      m_outline(new DottedOutline(this)), m_expanding(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("guide.stage.demo"));
    m_grid->setObjectName(QStringLiteral("guide.stage.grid"));
    m_grid->lower();
    m_call->setObjectName(QStringLiteral("guide.stage.call"));
    m_callShadow->setObjectName(QStringLiteral("guide.stage.callShadow"));
    m_replicaShadow->setObjectName(QStringLiteral("guide.stage.replicaShadow"));
    m_outline->hide();
    m_expanding->setObjectName(QStringLiteral("guide.stage.expanding"));
    m_expanding->setDuration(expansionMilliseconds);
    m_expanding->setEasingCurve(easeInOut());
    connect(m_expanding, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setExpansion(value.toDouble()); });
}

void DemoStage::sync(int step, QSizeF offset, bool expanded)
{
    m_offset = offset;
    m_outline->setVisible(step == 8);
    const bool changed = expanded != m_expanded;
    m_expanded = expanded;
    const double target = expanded ? 1 : 0;
    // The stage as it is first shown, or with motion reduced, takes its
    // layout at once.
    if (!m_synced || m_reduceMotion) {
        m_synced = true;
        m_expanding->stop();
        setExpansion(target);
        return;
    }
    if (changed) {
        m_expanding->stop();
        m_expanding->setStartValue(m_expansion);
        m_expanding->setEndValue(target);
        m_expanding->start();
    }
    place();
}

void DemoStage::setExpansion(double expansion)
{
    m_expansion = expansion;
    m_replica->setExpansion(expansion);
    place();
}

void DemoStage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void DemoStage::place()
{
    m_grid->setGeometry(rect());
    const StageGeometry geometry = stageGeometry(QSizeF(size()), m_expansion);
    const int replicaWidth = std::max(0, static_cast<int>(geometry.replicaWidth));
    const int replicaHeight = m_replica->heightForWidth(replicaWidth) > 0
        ? m_replica->heightForWidth(replicaWidth)
        : m_replica->sizeHint().height();
    const int callWidth = std::max(0, static_cast<int>(geometry.callWidth));
    // A low stage takes the room from the video, so the replica keeps off
    // the top edge and the call off the caption.
    const double room = height() - belowColumn - 2 * edgeMargin - replicaHeight - columnSpacing
        - m_call->heightFor(0);
    const double videoHeight = std::max(smallestVideo, std::min(geometry.videoHeight, room));
    m_call->setVideoHeight(videoHeight);
    const int callHeight = m_call->heightFor(videoHeight);
    const int column = replicaHeight + columnSpacing + callHeight;
    const int top = (height() - column - belowColumn) / 2;

    m_call->setGeometry((width() - callWidth) / 2, top + replicaHeight + columnSpacing, callWidth,
                        callHeight);
    m_callShadow->follow(m_call->geometry());
    m_callShadow->stackUnder(m_call);
    // The offset moves the replica on screen: right and down are positive in
    // either reading direction, as the arrow keys are.
    const QRect replica((width() - replicaWidth) / 2 + static_cast<int>(m_offset.width()),
                        top + static_cast<int>(m_offset.height()), replicaWidth, replicaHeight);
    m_replica->setGeometry(replica);
    m_replica->raise();
    m_replicaShadow->follow(replica);
    m_replicaShadow->stackUnder(m_replica);
    m_outline->setGeometry(replica.adjusted(-DottedOutline::margin, -DottedOutline::margin,
                                            DottedOutline::margin, DottedOutline::margin));
    m_outline->raise();
}

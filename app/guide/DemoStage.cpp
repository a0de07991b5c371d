/*
 * Lays out the rehearsal's layers by hand, without a Qt layout. Both sync() and a resize end in
 * place(), which computes the geometries afresh from the widget's size and the last offset and
 * expanded flag, so the result does not depend on where things stood before.
 */
#include "DemoStage.h"

#include "CallScene.h"
#include "DemoReplica.h"
#include "DottedOutline.h"
#include "GridBackground.h"
#include "GuideMedia.h"
#include "StageGeometry.h"

#include <cmath>

namespace {

constexpr int columnSpacing = 8;
// Empty space under the column, inside the centring.
constexpr int belowColumn = 36;

} // namespace

DemoStage::DemoStage(bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_grid(new GridBackground(GridStyle::onboarding(), this)),
      m_replica(new DemoReplica(this)),
      m_call(new CallScene(GuideMedia::folder(), reduceMotion, this)),
      m_outline(new DottedOutline(this))
{
    setObjectName(QStringLiteral("guide.stage.demo"));
    m_grid->setObjectName(QStringLiteral("guide.stage.grid"));
    m_grid->lower();
    m_call->setObjectName(QStringLiteral("guide.stage.call"));
    m_outline->hide();
}

void DemoStage::sync(int step, QSizeF offset, bool expanded)
{
    m_offset = offset;
    m_expanded = expanded;
    m_outline->setVisible(step == 8);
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
    const StageGeometry geometry = stageGeometry(QSizeF(size()), m_expanded);
    const int replicaWidth = std::max(0, static_cast<int>(geometry.replicaWidth));
    // heightForWidth is -1 when the replica's layout has no such relation; the size hint then
    // gives the height.
    const int replicaHeight = m_replica->heightForWidth(replicaWidth) > 0
        ? m_replica->heightForWidth(replicaWidth)
        : m_replica->sizeHint().height();
    const int callWidth = std::max(0, static_cast<int>(geometry.callWidth));
    m_call->setVideoHeight(geometry.videoHeight);
    const int callHeight = m_call->heightFor(geometry.videoHeight);
    const int column = replicaHeight + columnSpacing + callHeight;
    // With height 800, replica 300 and call 200 the column is 508 and top is 128, which leaves 164
    // below it. A negative top starts the column above the stage.
    const int top = (height() - column - belowColumn) / 2;

    m_call->setGeometry((width() - callWidth) / 2, top + replicaHeight + columnSpacing, callWidth,
                        callHeight);
    // The offset moves the replica on screen: right and down are positive in
    // either reading direction, as the arrow keys are.
    const QRect replica((width() - replicaWidth) / 2 + static_cast<int>(m_offset.width()),
                        top + static_cast<int>(m_offset.height()), replicaWidth, replicaHeight);
    m_replica->setGeometry(replica);
    m_replica->raise();
    // Built from the shifted rectangle, so the outline follows a drag, and raised last, so it
    // stays above the replica it surrounds.
    m_outline->setGeometry(replica.adjusted(-DottedOutline::margin, -DottedOutline::margin,
                                            DottedOutline::margin, DottedOutline::margin));
    m_outline->raise();
}

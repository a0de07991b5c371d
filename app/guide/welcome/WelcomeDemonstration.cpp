#include "guide/welcome/WelcomeDemonstration.h"

#include "guide/call/CallScene.h"
#include "guide/common/DropShadow.h"
#include "guide/common/GridBackground.h"
#include "guide/common/GuideLabel.h"
#include "guide/common/GuideParagraph.h"
#include "guide/welcome/DemoGeometry.h"
#include "guide/welcome/Spring.h"
#include "guide/welcome/WelcomeAssistantMock.h"

#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

WelcomeDemonstration::WelcomeDemonstration(QString mediaFolder, bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_reduceMotion(reduceMotion),
      m_grid(new GridBackground(GridStyle::welcome(), this)),
      m_call(new CallScene(std::move(mediaFolder), reduceMotion, m_grid)),
      m_callShadow(new DropShadow({ 0.3, 28, 14, CallScene::cornerRadius, true }, m_grid)),
      m_tagline(new GuideParagraph(25, QFont::DemiBold, 0.75, 5, m_grid)),
      m_note(new GuideLabel(9, QFont::Normal, 0.35, m_grid)),
      m_mock(new WelcomeAssistantMock(m_grid)),
      m_mockShadow(new DropShadow({ 0.35, 10, 10, WelcomeAssistantMock::radius }, m_grid)),
      m_changing(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("guide.welcome.demonstration"));
    // The grid holds the other layers rather than lie beside them: where one
    // is opaque, a clip's frame, Qt then paints none of the grid beneath it.
    // A widget transparent for the mouse is so with all it holds: the grid
    // takes the mouse, so that the mock gets its clicks.
    m_grid->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_call->setObjectName(QStringLiteral("guide.welcome.call"));
    m_callShadow->setObjectName(QStringLiteral("guide.welcome.callShadow"));
    m_mockShadow->setObjectName(QStringLiteral("guide.welcome.mockShadow"));
    m_tagline->setObjectName(QStringLiteral("guide.welcome.demoTagline"));
    m_note->setObjectName(QStringLiteral("guide.welcome.demoNote"));
    for (QLabel *label : { static_cast<QLabel *>(m_tagline), static_cast<QLabel *>(m_note) }) {
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QFont tagline = m_tagline->font();
    tagline.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    m_tagline->setFont(tagline);
    // Stacked once: raising or restacking a widget repaints all it covers,
    // even where its place in the stack stays the same.
    m_callShadow->stackUnder(m_call);
    m_mock->raise();
    m_mockShadow->stackUnder(m_mock);
    m_changing->setObjectName(QStringLiteral("guide.welcome.changing"));
    m_changing->setDuration(welcomeSpringMilliseconds);
    m_changing->setEasingCurve(welcomeSpringCurve());
    connect(m_changing, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toDouble()); });
}

void WelcomeDemonstration::sync(bool showingAnswer, const Translate &t)
{
    m_call->sync(t);
    m_tagline->showPlainText(
        t(QStringLiteral("Your real-time AI assistant,\nalways ready to help"),
          QStringLiteral("مساعدك الذكي في الوقت الفعلي،\nدائمًا جاهز للمساعدة")));
    m_note->showText(t(QStringLiteral("Interactive preview · Example call · No recording"),
                       QStringLiteral("عرض تفاعلي · مكالمة توضيحية · دون تسجيل")));
    const bool changed = showingAnswer != m_mock->expanded();
    m_mock->sync(showingAnswer, t);
    const double target = showingAnswer ? 1 : 0;
    if (!m_synced || m_reduceMotion) {
        m_synced = true;
        m_changing->stop();
        setProgress(target);
        return;
    }
    if (changed) {
        // A change during a change springs on from where the mock stands.
        m_changing->stop();
        m_changing->setStartValue(m_mock->progress());
        m_changing->setEndValue(target);
        m_changing->start();
    }
    place();
}

void WelcomeDemonstration::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Shown again, the screen starts afresh rather than springing from the
    // state it was left in.
    m_changing->stop();
    m_synced = false;
}

void WelcomeDemonstration::setProgress(double progress)
{
    m_mock->setProgress(progress);
    placeMock();
}

void WelcomeDemonstration::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void WelcomeDemonstration::place()
{
    const DemoGeometry geometry = demoGeometry(QSizeF(size()), m_mock->progress());
    m_grid->setGeometry(rect());
    m_call->setVideoHeight(geometry.videoHeight);
    m_call->setGeometry(
        centred(geometry.callWidth, m_call->heightFor(geometry.videoHeight), geometry.callCentreY));
    m_callShadow->follow(m_call->geometry());
    // The caption's column: the two lines 16 apart, centred as one. Asking a
    // rich-text label its height lays it out and repaints it, so this is
    // asked only here, not at each step of the mock's change.
    const int taglineHeight = m_tagline->heightForWidth(width()) > 0
        ? m_tagline->heightForWidth(width())
        : m_tagline->sizeHint().height();
    const int noteHeight = m_note->sizeHint().height();
    const double column = taglineHeight + 16 + noteHeight;
    // A caption wrapped to more lines in a narrow region rises rather than
    // run past the bottom edge.
    const double bottomMargin = 16;
    const double top
        = std::min(geometry.captionCentreY - column / 2, height() - bottomMargin - column);
    m_tagline->setGeometry(0, static_cast<int>(top), width(), taglineHeight);
    m_note->setGeometry(0, static_cast<int>(top) + taglineHeight + 16, width(), noteHeight);
    placeMock();
}

void WelcomeDemonstration::placeMock()
{
    const DemoGeometry geometry = demoGeometry(QSizeF(size()), m_mock->progress());
    m_mock->setGeometry(centred(geometry.mockWidth, geometry.mockHeight, geometry.mockCentreY));
    m_mockShadow->follow(m_mock->geometry());
}

QRect WelcomeDemonstration::centred(double w, double h, double centreY) const
{
    return QRect(static_cast<int>(std::lround((width() - w) / 2)),
                 static_cast<int>(std::lround(centreY - h / 2)), static_cast<int>(w),
                 static_cast<int>(std::lround(h)));
}

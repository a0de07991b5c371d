#include "GuideModel.h"

#include "guide/OnboardingView.h"
#include "guide/call/CallScene.h"
#include "guide/call/OnboardingVideo.h"
#include "guide/common/DropShadow.h"
#include "guide/common/GridBackground.h"
#include "guide/welcome/WelcomeAssistantMock.h"
#include "guide/welcome/WelcomeDemonstration.h"
#include "guide/welcome/WelcomeScreen.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every paint a widget of the demonstration receives, in the demonstration's
// coordinates.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget *demonstration) : m_demonstration(demonstration)
    {
        demonstration->installEventFilter(this);
        for (QWidget *child : demonstration->findChildren<QWidget *>())
            child->installEventFilter(this);
    }

    struct Paint {
        QWidget *widget;
        QRect rect;
        QRegion region;
    };
    std::vector<Paint> take() { return std::exchange(m_paints, {}); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(watched);
            const auto *paint = static_cast<QPaintEvent *>(event);
            const QPoint offset = widget->mapTo(m_demonstration, QPoint(0, 0));
            m_paints.push_back(
                { widget, paint->rect().translated(offset), paint->region().translated(offset) });
        }
        return false;
    }

private:
    QWidget *m_demonstration;
    std::vector<Paint> m_paints;
};

struct Demonstration {
    explicit Demonstration(bool reduceMotion = false) : guide(true)
    {
        guide.model->setLocale(QStringLiteral("en"));
        guide.model->setTutorialStep(0);
        view = std::make_unique<OnboardingView>(*guide.model, reduceMotion);
        view->resize(1120, 690);
        view->show();
        settle();
        demonstration = view->welcome()->demonstration();
        changing = demonstration->findChild<QVariantAnimation *>(
            QStringLiteral("guide.welcome.changing"));
    }
    void settle() const
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    template<typename T> T *find(const QString &name) const
    {
        return demonstration->findChild<T *>(name);
    }
    DropShadow *mockShadow() const
    {
        return find<DropShadow>(QStringLiteral("guide.welcome.mockShadow"));
    }
    DropShadow *callShadow() const
    {
        return find<DropShadow>(QStringLiteral("guide.welcome.callShadow"));
    }
    GridBackground *grid() const { return demonstration->findChild<GridBackground *>(); }
    // What a clip's new frame may repaint: the frame and what lies over it.
    // Qt repaints the two frames side by side as one rectangle, with the
    // narrow gap between them.
    QRegion clips() const
    {
        QRect frames;
        for (auto *media : demonstration->findChildren<OnboardingVideo *>())
            frames |= QRect(media->mapTo(demonstration, QPoint(0, 0)), media->size());
        return frames;
    }

    GuideModel guide;
    std::unique_ptr<OnboardingView> view;
    WelcomeDemonstration *demonstration = nullptr;
    QVariantAnimation *changing = nullptr;
};

// The paints that reached outside `allowed`, one line each: the widget and
// the rectangle it painted.
std::string strayPaints(const std::vector<PaintLog::Paint> &paints, const QRegion &allowed)
{
    std::string stray;
    for (const auto &paint : paints) {
        if (QRegion(paint.rect).subtracted(allowed).isEmpty())
            continue;
        const QRect &r = paint.rect;
        stray += QStringLiteral("%1 %2 painted %3,%4 %5x%6\n")
                     .arg(QString::fromLatin1(paint.widget->metaObject()->className()),
                          paint.widget->objectName())
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height())
                     .toStdString();
    }
    return stray;
}

TEST(WelcomeRepaints, eachStepOfTheSpringRepaintsOnlyWhereThePanelAndItsShadowWereAndAre)
{
    Demonstration window;
    PaintLog log(window.demonstration);
    auto *mock = window.demonstration->mock();
    const int gridDraws = window.grid()->drawCount();
    const int callDraws = window.demonstration->call()->drawCount();
    // Expanding from the loop's first change, then collapsing from a click,
    // each step of the spring's clock driven by the test.
    for (const bool expanding : { true, false }) {
        SCOPED_TRACE(expanding ? "expanding" : "collapsing");
        if (expanding)
            window.guide.fixture.clock.advance(3);
        else
            QMetaObject::invokeMethod(mock, "clicked");
        ASSERT_EQ(window.changing->state(), QAbstractAnimation::Running);
        window.changing->pause();
        window.settle();
        log.take();
        for (int ms = 16; ms <= window.changing->duration(); ms += 16) {
            const QRegion before = QRegion(mock->geometry()) + window.mockShadow()->geometry();
            window.changing->setCurrentTime(ms);
            window.settle();
            const QRegion moved = before + mock->geometry() + window.mockShadow()->geometry();
            const auto paints = log.take();
            // A clip's frame due in the same pass joins the panel's region,
            // and Qt may paint the two as their bounding rectangle.
            const bool framePainted = std::ranges::any_of(paints, [](const PaintLog::Paint &paint) {
                return qobject_cast<OnboardingVideo *>(paint.widget) != nullptr;
            });
            const QRegion allowed = moved + window.clips();
            EXPECT_EQ(strayPaints(paints, framePainted ? QRegion(allowed.boundingRect()) : allowed),
                      "")
                << "at " << ms << " ms";
        }
    }
    // What lies under the panel was copied, never drawn again.
    EXPECT_EQ(window.grid()->drawCount(), gridDraws);
    EXPECT_EQ(window.demonstration->call()->drawCount(), callDraws);
}

TEST(WelcomeRepaints, betweenChangesOnlyTheClipsRepaintAndThePanelIsNotDrawnAgain)
{
    for (const bool reduceMotion : { false, true }) {
        SCOPED_TRACE(reduceMotion ? "reduced motion" : "full motion");
        Demonstration window(reduceMotion);
        if (!reduceMotion) {
            window.guide.fixture.clock.advance(3);
            window.changing->setCurrentTime(window.changing->duration());
        }
        window.settle();
        PaintLog log(window.demonstration);
        const int mockDraws = window.demonstration->mock()->drawCount();
        const int gridDraws = window.grid()->drawCount();
        const int callDraws = window.demonstration->call()->drawCount();
        // A while of the answer shown, the clips playing or standing still.
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(10);
            window.settle();
        }
        const auto paints = log.take();
        EXPECT_EQ(strayPaints(paints, window.clips()), "");
        // The mock at rest is opaque but for its rim: a frame beneath it is
        // not painted only to be covered, and what lies beneath the clips,
        // opaque themselves, is not painted either.
        QRegion mockBody;
        for (auto *patch : window.demonstration->mock()->findChildren<QWidget *>())
            if (patch->testAttribute(Qt::WA_OpaquePaintEvent) && patch->isVisible())
                mockBody += QRect(patch->mapTo(window.demonstration, QPoint(0, 0)), patch->size());
        EXPECT_FALSE(mockBody.isEmpty());
        for (const auto &paint : paints) {
            EXPECT_FALSE(qobject_cast<GridBackground *>(paint.widget));
            if (qobject_cast<OnboardingVideo *>(paint.widget)) {
                EXPECT_FALSE(mockBody.intersects(paint.region));
            }
        }
        EXPECT_EQ(window.demonstration->mock()->drawCount(), mockDraws);
        EXPECT_EQ(window.grid()->drawCount(), gridDraws);
        EXPECT_EQ(window.demonstration->call()->drawCount(), callDraws);
    }
}

TEST(WelcomeRepaints, theSpringDrawsEachShadowsBlurOnce)
{
    Demonstration window;
    const int mockBlurs = window.mockShadow()->drawCount();
    const int callBlurs = window.callShadow()->drawCount();
    window.guide.fixture.clock.advance(3);
    window.changing->pause();
    for (int ms = 16; ms <= window.changing->duration(); ms += 16) {
        window.changing->setCurrentTime(ms);
        window.settle();
    }
    EXPECT_EQ(window.demonstration->mock()->height(), 270);
    EXPECT_EQ(window.mockShadow()->drawCount(), mockBlurs);
    EXPECT_EQ(window.callShadow()->drawCount(), callBlurs);
}

// The mock as a language and width show it, standing alone at `progress`.
struct MockCase {
    const char *name;
    bool arabic;
    int width;
};

void showMock(WelcomeAssistantMock &mock, const MockCase &c, bool expanded, double progress)
{
    const Translate translate = [&](const QString &english, const QString &arabic) {
        return c.arabic ? arabic : english;
    };
    mock.setLayoutDirection(c.arabic ? Qt::RightToLeft : Qt::LeftToRight);
    // Told its state when it changes, as the demonstration tells it.
    if (mock.accessibleName().isEmpty() || mock.expanded() != expanded)
        mock.sync(expanded, translate);
    mock.setProgress(progress);
    // The mock grows as the answer comes in, as the demonstration places it.
    const double shown = std::clamp(progress, 0.0, 1.0);
    mock.resize(c.width, static_cast<int>(std::lround(110 + shown * 160)));
}

QImage picture(WelcomeAssistantMock &mock)
{
    return mock.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(WelcomeMockParts, aChangeLaysItsPartsAsTheyWereDrawnAndEndsOnThePictureOfItsState)
{
    // Narrow, the question is shrunk and cut at some steps and drawn at each.
    const std::vector<MockCase> cases {
        { "english wide", false, 1046 },
        { "arabic wide", true, 1046 },
        { "english narrow", false, 300 },
        { "arabic narrow", true, 300 },
    };
    for (const MockCase &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(1120, 400);
        WelcomeAssistantMock mock(&parent);
        showMock(mock, c, false, 0);
        parent.show();
        picture(mock);
        // Out and back, the spring carrying it a little past each end.
        std::vector<std::pair<bool, double>> steps;
        for (int i = 1; i <= 40; ++i)
            steps.emplace_back(true, std::min(1.04, i / 38.0));
        steps.emplace_back(true, 1);
        for (int i = 39; i >= 0; --i)
            steps.emplace_back(false, std::max(-0.03, i / 38.0 - 0.03));
        steps.emplace_back(false, 0);
        for (const auto &[expanded, progress] : steps) {
            const int parts = mock.partDrawCount();
            showMock(mock, c, expanded, progress);
            picture(mock);
            if (progress > 0 && progress < 1) {
                EXPECT_EQ(mock.partDrawCount(), parts) << "at " << progress;
            }
        }
        WelcomeAssistantMock fresh(&parent);
        showMock(fresh, c, false, 0);
        fresh.show();
        EXPECT_EQ(picture(mock), picture(fresh));

        for (int i = 1; i <= 40; ++i)
            showMock(mock, c, true, std::min(1.0, i / 38.0));
        picture(mock);
        WelcomeAssistantMock freshExpanded(&parent);
        showMock(freshExpanded, c, true, 1);
        freshExpanded.show();
        EXPECT_EQ(picture(mock), picture(freshExpanded));
    }
}

// The shadow as painted, on a transparent picture of its size.
QImage painted(DropShadow &shadow)
{
    QImage image(shadow.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    shadow.render(&image, QPoint(), QRegion(), {});
    return image;
}

TEST(DropShadowDrawing, theBlurIsDrawnOnceForAnySizeThatHoldsItsCornersAndOnceForEachSmallerSize)
{
    // Corner 21 and softening 10: the corners stand apart from 45 pixels on.
    struct Step {
        QSize card;
        int draws;
    };
    const std::vector<Step> steps {
        { { 300, 110 }, 1 }, { { 300, 190 }, 1 }, { { 600, 270 }, 1 }, { { 300, 110 }, 1 },
        { { 45, 45 }, 1 },   { { 44, 300 }, 2 },  { { 30, 30 }, 3 },   { { 30, 30 }, 3 },
        { { 44, 300 }, 4 },  { { 500, 45 }, 4 },
    };
    QWidget parent;
    parent.resize(800, 600);
    DropShadow shadow({ 0.35, 10, 10, 21 }, &parent);
    for (const Step &step : steps) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(step.card.width()).arg(step.card.height()).toStdString());
        shadow.follow(QRect(QPoint(50, 50), step.card));
        EXPECT_EQ(shadow.drawCount(), step.draws);
        EXPECT_EQ(shadow.size(), step.card + QSize(20, 20));
    }
}

TEST(WelcomeRepaints, whileTheAnswerFadesThePanelsShadowShowsThroughIt)
{
    Demonstration window;
    window.guide.fixture.clock.advance(3);
    window.changing->pause();
    window.changing->setCurrentTime(200);
    window.settle();
    DropShadow &shadow = *window.mockShadow();
    const QPoint middle
        = shadow.mapFrom(window.demonstration, window.demonstration->mock()->geometry().center());
    // Nearly the shadow's full shade of 0.35, as its nested outlines build it.
    EXPECT_GT(qAlpha(painted(shadow).pixel(middle)), 0.3 * 255);
}

TEST(DropShadowDrawing, aShadowFollowingACardThatGrowsAndShrinksPaintsWhatOneMadeForItsSizePaints)
{
    // From one picture kept for the largest card so far, the right and bottom
    // quarters are taken from its far side.
    const std::vector<QSize> sizes { { 300, 110 }, { 300, 112 }, { 300, 190 }, { 301, 270 },
                                     { 300, 110 }, { 46, 46 },   { 45, 300 },  { 30, 30 },
                                     { 600, 45 },  { 300, 271 } };
    QWidget parent;
    parent.resize(800, 600);
    DropShadow following({ 0.35, 10, 10, 21 }, &parent);
    for (const QSize &size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        following.follow(QRect(QPoint(50, 50), size));
        DropShadow fresh({ 0.35, 10, 10, 21 }, &parent);
        fresh.follow(QRect(QPoint(50, 50), size));
        EXPECT_EQ(painted(following), painted(fresh));
    }
}

TEST(DropShadowDrawing, anOpaqueCardsShadowPaintsOnlyWhereTheCardLetsItShow)
{
    QWidget parent;
    parent.resize(800, 600);
    const QRect card(50, 50, 300, 190);
    DropShadow plain({ 0.35, 10, 10, 21 }, &parent);
    DropShadow behindOpaque({ 0.35, 10, 10, 21, true }, &parent);
    plain.follow(card);
    behindOpaque.follow(card);
    // Painted over a mark the shadow never paints itself.
    const QRgb mark = qRgba(0, 255, 0, 255);
    QImage image(behindOpaque.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(mark);
    behindOpaque.render(&image, QPoint(), QRegion(), {});
    const QImage whole = painted(plain);
    // The card in the shadow's picture: the margin in, the offset up.
    const QRect under(QPoint(10, 0), card.size());
    int hidden = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint at(x, y);
            const bool body = under.adjusted(1, 23, -1, -23).contains(at)
                || under.adjusted(23, 1, -23, -1).contains(at);
            if (body) {
                ++hidden;
                ASSERT_EQ(image.pixel(at), mark) << "at " << x << "," << y;
            } else if (!under.adjusted(1, 1, -1, -1).contains(at)) {
                // Beside the card, the shadow as a plain one paints it.
                QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
                one.fill(mark);
                QPainter(&one).drawImage(QPoint(), whole.copy(QRect(at, QSize(1, 1))));
                ASSERT_EQ(image.pixel(at), one.pixel(0, 0)) << "at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(hidden, 0);
}

TEST(DropShadowDrawing, aLargeCardsShadowKeepsTheCornersAndEdgesOfTheSmallestOne)
{
    QWidget parent;
    parent.resize(800, 600);
    DropShadow small({ 0.35, 10, 10, 21 }, &parent);
    DropShadow large({ 0.35, 10, 10, 21 }, &parent);
    small.follow(QRect(0, 0, 45, 45));
    large.follow(QRect(0, 0, 400, 170));
    const QImage from = painted(small);
    const QImage to = painted(large);
    // Margin 10 and the corner's reach 22: the 32 pixels at each end of every
    // row and column are the small shadow's own.
    const int corner = 32;
    const int middle = 32;
    for (int y = 0; y < to.height(); ++y) {
        const int fromY = y < corner    ? y
            : y >= to.height() - corner ? y - to.height() + from.height()
                                        : middle;
        for (int x = 0; x < to.width(); ++x) {
            const int fromX = x < corner   ? x
                : x >= to.width() - corner ? x - to.width() + from.width()
                                           : middle;
            ASSERT_EQ(to.pixel(x, y), from.pixel(fromX, fromY)) << "at " << x << "," << y;
        }
    }
    // The ramp runs from clear outside to the full opacity under the card.
    EXPECT_LT(qAlpha(to.pixel(0, to.height() / 2)), 8);
    EXPECT_NEAR(qAlpha(to.pixel(to.width() / 2, to.height() / 2)), 0.35 * 255, 8);
}

} // namespace

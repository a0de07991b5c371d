// Where the guide leaves the keyboard and what its controls bring into view,
// driven with keys and clicks as a person does: the step that asks for
// Return in the rehearsal's assistant takes it at once however it was
// reached, and the transcript opened on the notes step shows.

#include "GuideWindow.h"

#include "guide/GuideController.h"
#include "guide/common/GuideLabel.h"
#include "guide/common/GuideParagraph.h"
#include "guide/rehearsal/DemoAnswerPage.h"
#include "guide/rehearsal/DemoNotesPage.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct ReachingStep2 {
    const char *name;
    qint64 from;
    // Audio setup done, so step 1 may continue.
    bool ready;
    std::function<void(GuideWindow &)> go;
};

void PrintTo(const ReachingStep2 &row, std::ostream *out)
{
    *out << row.name;
}

// The key goes where a person's key goes: to the widget that has the
// keyboard, or to the window when none has.
void pressReturn(GuideWindow &window)
{
    QWidget *focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : window.view.get(), Qt::Key_Return);
    window.settle();
}

class GuideReturnStep : public testing::TestWithParam<ReachingStep2> { };

TEST_P(GuideReturnStep, returnAsksTheExampleQuestionWithoutAClickFirst)
{
    const ReachingStep2 &row = GetParam();
    GuideWindow window(row.from, true, row.ready);
    window.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.view.get()));
    row.go(window);
    ASSERT_EQ(window.view->controller().state().step, 2) << row.name;
    window.picture(QStringLiteral("step2-reached-%1").arg(QString::fromLatin1(row.name)));
    QWidget *focused = QApplication::focusWidget();
    EXPECT_EQ(focused ? focused->objectName() : QString(), QStringLiteral("guide.composer.field"))
        << row.name;
    pressReturn(window);
    EXPECT_TRUE(window.view->controller().fields().answered) << row.name;
    EXPECT_TRUE(window.primary()->isEnabled()) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GuideReturnStep,
    testing::Values(ReachingStep2 { "continueWithSpace", 1, true,
                                    [](GuideWindow &window) {
                                        window.primary()->setFocus();
                                        QTest::keyClick(window.primary(), Qt::Key_Space);
                                        window.settle();
                                    } },
                    ReachingStep2 { "exploreClicked", 1, false,
                                    [](GuideWindow &window) {
                                        QTest::mouseClick(window.find<QPushButton>(
                                                              QStringLiteral("guide.secondary")),
                                                          Qt::LeftButton);
                                        window.settle();
                                    } },
                    ReachingStep2 { "backFromStep3", 3, false,
                                    [](GuideWindow &window) {
                                        QTest::mouseClick(
                                            window.find<QPushButton>(QStringLiteral("guide.back")),
                                            Qt::LeftButton);
                                        window.settle();
                                    } },
                    ReachingStep2 { "openedThere", 2, false, [](GuideWindow &) {} }),
    [](const testing::TestParamInfo<ReachingStep2> &info) { return std::string(info.param.name); });

// The transcript opens under the notes, below the page's fold at the
// window's usual size: the page scrolls so that its heading and its first
// lines show.
TEST(GuideTranscript, showTranscriptBringsTheTranscriptIntoView)
{
    for (const char *locale : { "en", "ar" }) {
        GuideWindow window(7, true, false, QString::fromLatin1(locale));
        auto *page = window.find<DemoAnswerPage>(QStringLiteral("guide.answer"));
        QWidget *viewport = page->scrollArea()->viewport();
        QWidget *heading = page->notes()->transcriptHeading();
        const auto shown = [&] {
            const QRect at(heading->mapTo(viewport, QPoint(0, 0)), heading->size());
            return heading->isVisible() && viewport->rect().contains(at);
        };

        QTest::mouseClick(window.find<QPushButton>(QStringLiteral("guide.toolbar.transcript")),
                          Qt::LeftButton);
        window.settle();
        window.picture(QStringLiteral("step7-transcript-%1").arg(QString::fromLatin1(locale)));
        EXPECT_TRUE(shown()) << locale << ": the transcript opened out of sight";
        QWidget *lines = page->notes()->transcript();
        EXPECT_LT(lines->mapTo(viewport, QPoint(0, 0)).y(), viewport->height()) << locale;
    }
}

} // namespace

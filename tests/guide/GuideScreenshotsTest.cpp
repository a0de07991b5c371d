/*
 * Opens the guide once per step and locale, drives steps 2, 6 and 7 further into their task,
 * checks which sections show, and saves a picture. The rows come from everyStep, while GuideWindow
 * supplies the model, the view and the fixture's clock. The driving has to come before settle, so
 * that the checks see the layout it leads to.
 */
#include "GuideWindow.h"

#include "guide/GuideController.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each step of the guide in the state where its task is under way, as a
// user would meet it, pictured in the build's artifacts.
struct StepPicture {
    int step;
    const char *locale;
};

// Lets googletest print a failing row as readable text instead of raw bytes.
void PrintTo(const StepPicture &row, std::ostream *out)
{
    *out << "step " << row.step << ' ' << row.locale;
}

class GuideStepPictures : public testing::TestWithParam<StepPicture> { };

TEST_P(GuideStepPictures, showTheStepsSections)
{
    const StepPicture &row = GetParam();
    GuideWindow window(row.step, true, row.step == 1, QString::fromLatin1(row.locale));
    GuideController &controller = window.view->controller();
    if (row.step == 2) {
        controller.submit();
        // Advances one tick at a time until streaming stops; the limit of 100 keeps an answer that
        // never ends from hanging the test.
        for (int i = 0; i < 100 && controller.fields().streaming; ++i)
            window.guide.fixture.clock.advance(1);
    }
    if (row.step == 6)
        window.guide.fixture.clock.advance(42);
    if (row.step == 7)
        window.find<QPushButton>(QStringLiteral("guide.toolbar.transcript"))->click();
    window.settle();

    const bool demo = row.step != 1;
    // Each widget named below has to exist on every step, hidden where unused, because the
    // lookup's result is dereferenced directly.
    EXPECT_EQ(window.find(QStringLiteral("guide.permissionScene"))->isVisible(), !demo);
    EXPECT_EQ(window.find(QStringLiteral("guide.replica"))->isVisible(), demo);
    const bool expanded = row.step == 2 || row.step == 7;
    EXPECT_EQ(window.find(QStringLiteral("guide.answer"))->isVisible(), expanded);
    EXPECT_EQ(window.find(QStringLiteral("guide.notes"))->isVisible(), row.step == 7);
    EXPECT_EQ(window.find(QStringLiteral("guide.composer.drag"))->isVisible(), row.step == 4);
    EXPECT_EQ(window.find(QStringLiteral("guide.outline"))->isVisible(), row.step == 8);
    EXPECT_EQ(window.view->layoutDirection(),
              QLatin1String(row.locale) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    window.picture(QStringLiteral("guide-step%1-%2").arg(row.step).arg(QLatin1String(row.locale)));
}

std::vector<StepPicture> everyStep()
{
    std::vector<StepPicture> rows;
    for (const char *locale : { "en", "ar" })
        for (int step = 1; step <= 9; ++step)
            rows.push_back({ step, locale });
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Steps, GuideStepPictures, testing::ValuesIn(everyStep()),
                         [](const testing::TestParamInfo<StepPicture> &info) {
                             // Test names must be unique and hold no spaces or dashes, so step 2
                             // in "ar" becomes step2ar.
                             return "step" + std::to_string(info.param.step) + info.param.locale;
                         });

} // namespace

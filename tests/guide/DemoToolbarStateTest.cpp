/*
 * Checks how demoToolbarState turns a set of guide fields, a step number, an exclusion flag and a
 * language picker into toolbar controls, timer text and a history label. The table-driven suite
 * lets each row edit a default GuideFields, builds the state with the English picker and compares
 * it with the row. The plain tests after it cover the notes step, the timer format, the Arabic
 * labels and the conversion between controls and their names.
 */
#include "CaseName.h"

#include "guide/rehearsal/DemoToolbarState.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Like its Arabic counterpart below, this takes the English text first and the Arabic text second
// and returns one of them. Passing one or the other to demoToolbarState therefore sets the
// language of the labels.
QString english(const QString &text, const QString &)
{
    return text;
}

QString arabic(const QString &, const QString &text)
{
    return text;
}

// Expected look of one control. Labels are left out, so a row does not check them; the Arabic test
// below compares two.
struct Shown {
    DemoControl control;
    QString symbol;
    bool highlighted;
    bool enabled;
};

struct ToolbarCase {
    const char *name;
    int step;
    // Changes a default GuideFields in place before the state is built, so a row names just the
    // fields that differ.
    std::function<void(GuideFields &)> fields;
    bool exclusion;
    std::vector<Shown> controls;
    // An empty optional means no timer at all, which is not equal to a timer with empty text.
    std::optional<QString> timer;
    QString history;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as ToolbarCase. A row is then reported by its name.
void PrintTo(const ToolbarCase &row, std::ostream *out)
{
    *out << row.name;
}

const auto fresh = [](GuideFields &) {};
// 61 seconds gives both a minute and a second part, so the timer must read 01:01.
const auto running = [](GuideFields &f) {
    f.listening = true;
    f.elapsed = 61;
};

const QString eye = QStringLiteral("eye");
const QString waveform = QStringLiteral("waveform");
const QString history = QStringLiteral("History");

class DemoToolbarRows : public testing::TestWithParam<ToolbarCase> { };

TEST_P(DemoToolbarRows, enableAndHighlightWhatTheStepAsksFor)
{
    const ToolbarCase &row = GetParam();
    GuideFields fields;
    row.fields(fields);
    const DemoToolbarState state = demoToolbarState(fields, row.step, row.exclusion, english);
    EXPECT_FALSE(state.notes);
    // The loop below indexes state.controls by the row's positions, so a size mismatch has to end
    // the test here. The cast matches Qt's signed size type to the vector's unsigned one.
    ASSERT_EQ(state.controls.size(), static_cast<qsizetype>(row.controls.size()));
    for (std::size_t i = 0; i < row.controls.size(); ++i) {
        const DemoControlState &shown = state.controls[static_cast<qsizetype>(i)];
        // Controls are compared by position, so their order is part of the expectation. The
        // streamed index tells which one differs.
        EXPECT_EQ(shown.control, row.controls[i].control) << i;
        EXPECT_EQ(shown.symbol, row.controls[i].symbol) << i;
        EXPECT_EQ(shown.highlighted, row.controls[i].highlighted) << i;
        EXPECT_EQ(shown.enabled, row.controls[i].enabled) << i;
    }
    EXPECT_EQ(state.timer, row.timer);
    EXPECT_EQ(state.history, row.history);
}

// Highlight and enabled are separate: at step 6 a running demo enables both pause and stop but
// highlights stop alone. The same running fields at step 4 still replace start with pause and
// stop, yet leave both disabled. A stopped demo reads Ended at step 6 but History again at step 8,
// so the history text depends on the step as well as on the fields.
INSTANTIATE_TEST_SUITE_P(
    Steps, DemoToolbarRows,
    testing::Values(
        ToolbarCase { "answer step enables nothing",
                      2,
                      fresh,
                      false,
                      { { DemoControl::eye, eye, false, false },
                        { DemoControl::start, waveform, false, false } },
                      std::nullopt,
                      history },
        ToolbarCase { "listening step asks for start",
                      5,
                      fresh,
                      false,
                      { { DemoControl::eye, eye, false, false },
                        { DemoControl::start, waveform, true, true } },
                      std::nullopt,
                      history },
        ToolbarCase { "controls step asks for stop",
                      6,
                      running,
                      false,
                      { { DemoControl::eye, eye, false, false },
                        { DemoControl::pause, QStringLiteral("pause.fill"), false, true },
                        { DemoControl::stop, QStringLiteral("stop.fill"), true, true } },
                      QStringLiteral("01:01"),
                      history },
        ToolbarCase { "paused shows play and Paused",
                      6,
                      [](GuideFields &f) {
                          // Elapsed stays at 61 here, yet the expected timer is the word Paused
                          // instead of 01:01. The control also remains DemoControl::pause; its
                          // symbol alone changes to play.fill.
                          running(f);
                          f.paused = true;
                      },
                      false,
                      { { DemoControl::eye, eye, false, false },
                        { DemoControl::pause, QStringLiteral("play.fill"), false, true },
                        { DemoControl::stop, QStringLiteral("stop.fill"), true, true } },
                      QStringLiteral("Paused"),
                      history },
        ToolbarCase { "stopped brings start back disabled and reads Ended",
                      6,
                      [](GuideFields &f) { f.stopped = true; },
                      false,
                      { { DemoControl::eye, eye, false, false },
                        { DemoControl::start, waveform, false, false } },
                      std::nullopt,
                      QStringLiteral("Ended") },
        ToolbarCase { "a demo running on step 4 shows its controls disabled",
                      4,
                      running,
                      false,
                      { { DemoControl::eye, eye, false, false },
                        { DemoControl::pause, QStringLiteral("pause.fill"), false, false },
                        { DemoControl::stop, QStringLiteral("stop.fill"), false, false } },
                      QStringLiteral("01:01"),
                      history },
        ToolbarCase { "sharing step asks for the eye and reads History after a stop",
                      8,
                      [](GuideFields &f) { f.stopped = true; },
                      false,
                      { { DemoControl::eye, eye, true, true },
                        { DemoControl::start, waveform, false, false } },
                      std::nullopt,
                      history },
        ToolbarCase { "a requested exclusion shows the crossed eye everywhere",
                      2,
                      fresh,
                      true,
                      { { DemoControl::eye, QStringLiteral("eye.slash"), false, false },
                        { DemoControl::start, waveform, false, false } },
                      std::nullopt,
                      history }),
    CaseName());

// Step 7 swaps the control list for a single transcript label, which is why the shared row test
// requires notes to be false.
TEST(DemoToolbarState, notesStepHoldsOnlyTheTranscriptButton)
{
    GuideFields fields;
    DemoToolbarState state = demoToolbarState(fields, 7, false, english);
    EXPECT_TRUE(state.notes);
    EXPECT_TRUE(state.controls.isEmpty());
    EXPECT_EQ(state.transcriptLabel, QStringLiteral("Show transcript"));
    fields.transcript = true;
    // The label comes from the fields at the time of the call, so the state is built again after
    // transcript changes.
    EXPECT_EQ(demoToolbarState(fields, 7, false, english).transcriptLabel,
              QStringLiteral("Hide transcript"));
    EXPECT_EQ(demoToolbarState(fields, 7, false, arabic).transcriptLabel,
              QStringLiteral("إخفاء التفريغ"));
}

// Minutes are padded to two digits but never roll over into hours: 3599 is 59 x 60 + 59 and reads
// 59:59, one second more reads 60:00, and 6000 / 60 = 100 widens the minutes to three digits.
TEST(DemoToolbarState, timerCountsMinutesWithoutHours)
{
    struct Case {
        qint64 elapsed;
        const char *text;
    };
    for (const Case &c : std::vector<Case> { { 0, "00:00" },
                                             { 59, "00:59" },
                                             { 61, "01:01" },
                                             { 3599, "59:59" },
                                             { 3600, "60:00" },
                                             { 6000, "100:00" } })
        EXPECT_EQ(demoTimerText(c.elapsed), QString::fromLatin1(c.text)) << c.elapsed;
}

TEST(DemoToolbarState, arabicLabelsKeepAsciiDigits)
{
    GuideFields fields;
    fields.listening = true;
    // 75 seconds is 1 x 60 + 15, so the timer must read 01:15 in Western digits even with the
    // Arabic picker.
    fields.elapsed = 75;
    const DemoToolbarState state = demoToolbarState(fields, 6, false, arabic);
    EXPECT_EQ(state.timer, QStringLiteral("01:15"));
    EXPECT_EQ(state.controls[0].label, QStringLiteral("استثناء من مشاركة الشاشة"));
    // Index 2 is stop, because a listening demo at step 6 lists eye, pause, stop in that order.
    EXPECT_EQ(state.controls[2].label, QStringLiteral("إنهاء العرض وعرض الملاحظات"));
    EXPECT_EQ(state.history, QStringLiteral("السجل"));
}

TEST(DemoToolbarState, controlNamesRoundTrip)
{
    for (auto value :
         { DemoControl::eye, DemoControl::start, DemoControl::pause, DemoControl::stop })
        EXPECT_EQ(demoControlFromString(toString(value)), value);
    // An unknown name gives no value instead of falling back to some control.
    EXPECT_EQ(demoControlFromString(QStringLiteral("listen")), std::nullopt);
}

} // namespace

/*
 * Tests demoComposerState as a plain function, with no widget or window: guide fields, a step
 * number and a text picker go in, and the state the composer shows comes out. Each table row
 * starts from default fields, changes at most one of them through a small lambda and compares the
 * result with its expected columns. A separate test picks the second text of each pair to cover
 * the Arabic labels.
 */
#include "CaseName.h"

#include "guide/rehearsal/DemoComposerState.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QString english(const QString &text, const QString &)
{
    return text;
}

QString arabic(const QString &, const QString &text)
{
    return text;
}

struct ComposerCase {
    // googletest accepts only letters, digits and underscores in a parameter's name, so CaseName
    // has to turn these sentences into such a name.
    const char *name;
    int step;
    // A function instead of a ready value, so that a row names only what differs from a default
    // GuideFields.
    std::function<void(GuideFields &)> fields;
    bool fieldEnabled;
    bool answerEnabled;
    bool answerHighlighted;
    bool dragSurface;
    bool outlined;
    bool arrow;
    QString placeholder;
};

// googletest finds this overload through the row's namespace and prints the sentence instead of
// the raw bytes when a row fails.
void PrintTo(const ComposerCase &row, std::ostream *out)
{
    *out << row.name;
}

const auto fresh = [](GuideFields &) {};
const auto answered = [](GuideFields &f) { f.answered = true; };
const auto focused = [](GuideFields &f) { f.focused = true; };
const auto moved = [](GuideFields &f) { f.moved = true; };
const QString anything = QStringLiteral("Ask anything…");
const QString followUp = QStringLiteral("Ask a follow-up…");

class DemoComposerRows : public testing::TestWithParam<ComposerCase> { };

TEST_P(DemoComposerRows, openWhatTheStepAsksFor)
{
    const ComposerCase &row = GetParam();
    GuideFields fields;
    row.fields(fields);
    const DemoComposerState state = demoComposerState(fields, row.step, english);
    EXPECT_EQ(state.fieldEnabled, row.fieldEnabled);
    EXPECT_EQ(state.answer.enabled, row.answerEnabled);
    EXPECT_EQ(state.answer.highlighted, row.answerHighlighted);
    EXPECT_EQ(state.dragSurface, row.dragSurface);
    EXPECT_EQ(state.outlined, row.outlined);
    EXPECT_EQ(state.arrow, row.arrow);
    EXPECT_EQ(state.placeholder, row.placeholder);
    // The symbol has no column because it is the same in each row.
    EXPECT_EQ(state.answer.symbol, QStringLiteral("return"));
}

// The placeholder follows `answered` alone, whatever the step: steps 2, 3 and 9 all show the
// follow-up text once it is set. The outline marks an unfinished task on steps 3 and 4 only. On
// step 4 with nothing done, the field and Return are closed and the drag surface is outlined;
// setting `moved` takes away the outline and nothing else.
INSTANTIATE_TEST_SUITE_P(
    Steps, DemoComposerRows,
    testing::Values(ComposerCase { "step 2 before asking points at Return", 2, fresh, true, true,
                                   true, false, false, false, anything },
                    ComposerCase { "step 2 once asked opens the page and asks for a follow-up", 2,
                                   answered, true, true, false, false, false, true, followUp },
                    ComposerCase { "step 3 opens the field but not Return, outlined until focused",
                                   3, answered, true, false, false, false, true, false, followUp },
                    ComposerCase { "step 3 once focused drops the outline", 3, focused, true, false,
                                   false, false, false, false, anything },
                    ComposerCase { "step 4 closes the field and lays the drag surface, outlined", 4,
                                   fresh, false, false, false, true, true, false, anything },
                    ComposerCase { "step 4 once moved drops the outline but keeps the surface", 4,
                                   moved, false, false, false, true, false, false, anything },
                    ComposerCase { "step 5 closes everything", 5, fresh, false, false, false, false,
                                   false, false, anything },
                    ComposerCase { "step 7 shows the arrow of the open notes", 7, fresh, false,
                                   false, false, false, false, true, anything },
                    ComposerCase { "step 8 ignores an unfinished focus task", 8, fresh, false,
                                   false, false, false, false, false, anything },
                    ComposerCase { "step 9 keeps the follow-up placeholder", 9, answered, false,
                                   false, false, false, false, false, followUp }),
    CaseName {});

TEST(DemoComposerState, arabicTextsComeFromTheArabicColumn)
{
    GuideFields fields;
    DemoComposerState state = demoComposerState(fields, 4, arabic);
    EXPECT_EQ(state.placeholder, QStringLiteral("اسأل أي شيء…"));
    EXPECT_EQ(state.fieldLabel, QStringLiteral("سؤال توضيحي"));
    EXPECT_EQ(state.answer.label, QStringLiteral("جرّب إجابة"));
    EXPECT_EQ(state.dragLabel, QStringLiteral("اسحب لتحريك المساعد"));
    // The same fields are used again with one change, on step 2 this time, to reach the follow-up
    // text.
    fields.answered = true;
    state = demoComposerState(fields, 2, arabic);
    EXPECT_EQ(state.placeholder, QStringLiteral("اسأل سؤال متابعة…"));
}

} // namespace

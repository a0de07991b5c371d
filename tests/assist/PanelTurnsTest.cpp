/*
 * Checks how answers are grouped into conversation turns and how practice questions are stored. A
 * question is reduced to a key of lower-case letters and digits with single spaces, so repeating
 * it with other punctuation stays in the same turn, while a different question moves the shown
 * answer into the overlay conversation. Practice adds each of its questions to one session record,
 * which it creates when the current one does not fit.
 */
#include "AssistFixture.h"

#include "model/AnswerContext.h"

TEST(QuestionKey, FoldsCaseAndPunctuation)
{
    struct Row {
        std::string name;
        QString text;
        QString key;
    };
    // Separators at the ends vanish and those inside collapse, so "  a--b \n c " gives "a b c".
    // The empty key for bare punctuation matters to beginOverlayAnswer, which then needs another
    // source for the question.
    const std::vector<Row> rows {
        { "case and punctuation fold", QStringLiteral("Tell me, about YOURSELF?"),
          QStringLiteral("tell me about yourself") },
        { "runs of separators give single spaces", QStringLiteral("  a--b \n c "),
          QStringLiteral("a b c") },
        { "punctuation only is empty", QStringLiteral(" ?!… "), QString() },
        { "arabic letters and digits are kept", QStringLiteral("ما هو 2؟"),
          QStringLiteral("ما هو 2") },
    };
    for (const Row &row : rows)
        EXPECT_EQ(AnswerContext::questionKey(row.text), row.key) << row.name;
}

TEST_F(AssistTest, NewTurnsMoveTheShownAnswerIntoTheConversation)
{
    AppModel &model = makeModel();
    model.setAnswerQuestion(QStringLiteral("Tell me about yourself?"));
    model.setAnswer(QStringLiteral("I build things."));
    const QUuid turn = model.answerTurnID();

    // The same question again only empties the answer.
    model.beginOverlayAnswer(QStringLiteral("tell me, about YOURSELF"));
    // Both wordings reduce to "tell me about yourself", so the turn keeps its ID and the old text
    // is dropped, not moved.
    EXPECT_EQ(model.answer(), QString());
    EXPECT_EQ(model.answerTurnID(), turn);
    EXPECT_TRUE(model.overlayConversation().isEmpty()) << "an empty answer leaves no turn";

    model.setAnswer(QStringLiteral("Second try."));
    model.setPrompt(QStringLiteral("composer text"));
    model.beginOverlayAnswer(QStringLiteral("?!"));
    ASSERT_EQ(model.overlayConversation().size(), 1);
    EXPECT_EQ(model.overlayConversation().first().question(),
              QStringLiteral("Tell me about yourself?"));
    EXPECT_EQ(model.overlayConversation().first().answer(), QStringLiteral("Second try."));
    // "?!" has an empty key, so the composer text, set beforehand, becomes the question of the new
    // turn.
    EXPECT_EQ(model.answerQuestion(), QStringLiteral("composer text"));
    EXPECT_NE(model.answerTurnID(), turn);
}

TEST_F(AssistTest, PracticeKeepsOneRecordAndStoresEachQuestion)
{
    AppModel &model = makeModel();
    CandidateProfile profile;
    profile.role = QStringLiteral("Product designer");
    model.setProfile(profile);
    // An example record must not receive practice questions, so the first run has to replace it
    // with a record of its own.
    SessionRecord example = recordWith({});
    example.isExample = true;
    model.setCurrent(example);

    model.practice();
    ASSERT_TRUE(settle([&] { return !model.busy(); }));
    ASSERT_TRUE(model.current().has_value());
    const QUuid practiceID = model.current()->id;
    EXPECT_NE(practiceID, example.id);
    EXPECT_EQ(model.current()->title, QStringLiteral("Product designer"));
    EXPECT_EQ(model.current()->mode, QStringLiteral("practice"));
    ASSERT_TRUE(model.current()->savedSuggestions.has_value());
    EXPECT_EQ(model.current()->savedSuggestions->size(), 1);
    EXPECT_EQ(model.current()->savedSuggestions->first(), model.answer());

    model.practice();
    ASSERT_TRUE(settle([&] { return !model.busy(); }));
    EXPECT_EQ(model.current()->id, practiceID);
    EXPECT_EQ(model.current()->savedSuggestions->size(), 2);
    // The store is waited for separately because a save may finish after the model stops being
    // busy. Each run saves the same record, hence two entries with one ID.
    ASSERT_TRUE(settle([&] { return fixture->services.store->saved.size() == 2; }));
    EXPECT_EQ(fixture->services.store->saved.back().id, practiceID);

    // Nothing happens during an active session.
    const int asked = backend.count("POST", QStringLiteral("/v1/assist"));
    model.setPhase(SessionPhase::listening);
    model.practice();
    idle(30);
    EXPECT_EQ(backend.count("POST", QStringLiteral("/v1/assist")), asked);

    // Signed out, the practice record is still made and the instruction stays.
    model.setPhase(SessionPhase::completed);
    // With neither a record nor a role left, practice must create a new record and fall back to
    // the general title.
    model.setCurrent(std::nullopt);
    model.setProfile(CandidateProfile());
    fixture->services.auth->backend = nullptr;
    fixture->services.auth->realAccount = false;
    model.practice();
    // No settle is needed: the record, the prompt and the refusal are all in place when practice
    // returns.
    ASSERT_TRUE(model.current().has_value());
    EXPECT_EQ(model.current()->title, QStringLiteral("Practice interview"));
    EXPECT_TRUE(model.prompt().startsWith(QStringLiteral("Ask me one interview question")));
    EXPECT_EQ(model.error(),
              QStringLiteral("Sign in to a configured backend account. No content was uploaded."));
}

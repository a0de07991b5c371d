/*
 * Checks the texts and measures the model derives from its state: translated labels, writing
 * direction, status line, chosen tracks, restore shortcut, overlay height and whether the live
 * transcript shows. The tests set the inputs through the model's setters and read the result
 * straight after, with no waiting in between. Several tables run on a single model, so each round
 * sets all the inputs its table varies. The height figures and the translated wording are exact
 * expectations and have to change together with the model or the string table.
 */
#include "CaseName.h"
#include "ModelFixture.h"

#include "strings/InterfaceStrings.h"

#include <gtest/gtest.h>

namespace {

// The English text is both what is shown by default and the key into the table of a language. The
// Arabic text comes from the caller, not from a table.
struct TextCase {
    const char *name;
    QString locale;
    QString english;
    QString arabic;
    QString shown;
};

void PrintTo(const TextCase &row, std::ostream *out)
{
    *out << row.name;
}

std::vector<TextCase> textCases()
{
    const QString settings = QStringLiteral("Settings");
    const QString settingsArabic = QStringLiteral("الإعدادات");
    // The locale "ar" takes the Arabic argument, even for a text that has table entries. "fr" and
    // "de" look up the English text and give it back unchanged if there is no entry, and other
    // locales give English. Keys must match exactly: "Thinking…" is found in French, while
    // "Thinking..." with three dots is not. The region in "ar-EG" makes it a different code, so it
    // gives English.
    return {
        { "arabic picks the arabic text", QStringLiteral("ar"), settings, settingsArabic,
          settingsArabic },
        { "french uses its table", QStringLiteral("fr"), settings, settingsArabic,
          QStringLiteral("Réglages") },
        { "german uses its table", QStringLiteral("de"), settings, settingsArabic,
          QStringLiteral("Einstellungen") },
        { "english gives english", QStringLiteral("en"), settings, settingsArabic, settings },
        { "hebrew has no table and gives english", QStringLiteral("he"), settings, settingsArabic,
          settings },
        { "spanish has no table and gives english", QStringLiteral("es"), settings, settingsArabic,
          settings },
        { "arabic wins even for a table key", QStringLiteral("ar"), QStringLiteral("Copy answer"),
          QStringLiteral("نسخ الإجابة"), QStringLiteral("نسخ الإجابة") },
        { "french copy answer", QStringLiteral("fr"), QStringLiteral("Copy answer"),
          QStringLiteral("نسخ"), QStringLiteral("Copier la réponse") },
        { "a text outside the french table stays english", QStringLiteral("fr"),
          QStringLiteral("Copy"), QStringLiteral("نسخ"), QStringLiteral("Copy") },
        { "german show assistant", QStringLiteral("de"), QStringLiteral("Show Assistant"),
          QStringLiteral("إظهار المساعد"), QStringLiteral("Assistent anzeigen") },
        { "keys compare letter case exactly", QStringLiteral("de"),
          QStringLiteral("Show assistant"), QStringLiteral("إظهار المساعد"),
          QStringLiteral("Show assistant") },
        { "french keeps sources unchanged", QStringLiteral("fr"), QStringLiteral("Sources"),
          QStringLiteral("المصادر"), QStringLiteral("Sources") },
        { "keys with an ellipsis character match", QStringLiteral("fr"),
          QStringLiteral("Thinking…"), QStringLiteral("…"), QStringLiteral("Réflexion en cours…") },
        { "three dots are not the ellipsis character", QStringLiteral("fr"),
          QStringLiteral("Thinking..."), QStringLiteral("…"), QStringLiteral("Thinking...") },
        { "typographic apostrophe in the translation", QStringLiteral("fr"),
          QStringLiteral("Prepare interview"), QStringLiteral("…"),
          QStringLiteral("Préparer l’entretien") },
        { "an arabic locale with a region is not arabic", QStringLiteral("ar-EG"), settings,
          settingsArabic, settings },
    };
}

class Text : public testing::TestWithParam<TextCase> { };

TEST_P(Text, picksTheTextOfTheInterfaceLanguage)
{
    const TextCase &row = GetParam();
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    model->setLocale(row.locale);
    EXPECT_EQ(model->t(row.english, row.arabic), row.shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, Text, testing::ValuesIn(textCases()), CaseName());

TEST(InterfaceStrings, holdsFrenchAndGermanWithTheSameKeys)
{
    const auto &values = InterfaceStrings::values();
    // Stops the test if a language is added or missing, because the comparison below covers just
    // these two.
    ASSERT_EQ(values.size(), 2);
    const auto french = values.value(QStringLiteral("fr"));
    const auto german = values.value(QStringLiteral("de"));
    // This number has to be raised with each new entry. The German size needs no check of its own,
    // as the equal key lists below imply it.
    EXPECT_EQ(french.size(), 28);
    auto frenchKeys = french.keys();
    auto germanKeys = german.keys();
    // Both lists are sorted so that the order in which the tables hand out their keys does not
    // matter.
    std::sort(frenchKeys.begin(), frenchKeys.end());
    std::sort(germanKeys.begin(), germanKeys.end());
    EXPECT_EQ(frenchKeys, germanKeys);
}

TEST(Texts, rightToLeftMatchesTheWholeCodeOnly)
{
    // The code is compared as a whole and in lower case. "ar" is right to left, but "AR", "ar-SA"
    // and "ar_SA" are not, and neither is an empty code.
    const std::vector<std::pair<QString, bool>> cases {
        { QStringLiteral("ar"), true },     { QStringLiteral("he"), true },
        { QStringLiteral("fa"), true },     { QStringLiteral("ur"), true },
        { QStringLiteral("ps"), true },     { QStringLiteral("sd"), true },
        { QStringLiteral("yi"), true },     { QStringLiteral("en"), false },
        { QStringLiteral("AR"), false },    { QStringLiteral("ar-SA"), false },
        { QStringLiteral("ar_SA"), false }, { QString(), false },
    };
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    for (const auto &[locale, rightToLeft] : cases) {
        model->setLocale(locale);
        EXPECT_EQ(model->isRightToLeft(), rightToLeft) << locale.toStdString();
    }
}

TEST(Texts, statusTextFollowsPhaseAndMode)
{
    struct Case {
        SessionPhase phase;
        QString mode;
        QString english;
        QString arabic;
    };
    const QString check = QStringLiteral("capture-check");
    const QString live = QStringLiteral("live");
    // The mode matters just while listening, where a source check has its own text. A paused
    // source check reads like any other pause, and practice reads like live. Stopping and
    // finalizing share one text, so the user sees no step between them.
    const std::vector<Case> cases {
        { SessionPhase::idle, live, QStringLiteral("Ready when you are"),
          QStringLiteral("جاهز عندما تكون مستعدًا") },
        { SessionPhase::starting, live, QStringLiteral("Opening selected sources…"),
          QStringLiteral("جارٍ فتح المصادر المحددة…") },
        { SessionPhase::listening, check, QStringLiteral("Source check · no upload"),
          QStringLiteral("فحص المصدر · بدون رفع") },
        { SessionPhase::listening, live, QStringLiteral("Listening"),
          QStringLiteral("جارٍ الاستماع") },
        { SessionPhase::listening, QStringLiteral("practice"), QStringLiteral("Listening"),
          QStringLiteral("جارٍ الاستماع") },
        { SessionPhase::paused, check, QStringLiteral("Paused · capture stopped"),
          QStringLiteral("متوقف مؤقتًا · توقف الالتقاط") },
        { SessionPhase::reconnecting, live, QStringLiteral("Connection interrupted"),
          QStringLiteral("انقطع الاتصال") },
        { SessionPhase::stopping, live, QStringLiteral("Finishing session…"),
          QStringLiteral("جارٍ إنهاء الجلسة…") },
        { SessionPhase::finalizing, live, QStringLiteral("Finishing session…"),
          QStringLiteral("جارٍ إنهاء الجلسة…") },
        { SessionPhase::completed, live, QStringLiteral("Session saved"),
          QStringLiteral("تم حفظ الجلسة") },
        { SessionPhase::failed, live, QStringLiteral("Needs attention"),
          QStringLiteral("يتطلب الانتباه") },
    };
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    for (const Case &row : cases) {
        model->setPhase(row.phase);
        model->setMode(row.mode);
        // The phase and mode stay as they are while the language changes, so both texts come from
        // the same state.
        model->setLocale(QStringLiteral("en"));
        EXPECT_EQ(model->statusText(), row.english) << toString(row.phase).toStdString();
        model->setLocale(QStringLiteral("ar"));
        EXPECT_EQ(model->statusText(), row.arabic) << toString(row.phase).toStdString();
    }
}

TEST(Texts, sourceSetHoldsTheChosenTracks)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    const std::vector<std::tuple<bool, bool, TrackSet>> cases {
        { false, false, {} },
        { true, false, { Track::microphone } },
        { false, true, { Track::system } },
        { true, true, { Track::microphone, Track::system } },
    };
    // Both switches are set in each round, so nothing is carried over. Going from the second row
    // to the third, for instance, the microphone must leave the set as system audio enters it.
    for (const auto &[microphone, system, expected] : cases) {
        model->setMicrophone(microphone);
        model->setSystemAudio(system);
        EXPECT_EQ(model->sourceSet(), expected);
    }
}

TEST(Texts, restoreShortcutNamesTheToggleShortcutOrTheDefault)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    // Another action has a label but the toggle has none. The model must then name the default and
    // not borrow the "F" of the focus action.
    fixture.services.shortcuts->shownLabels = { { ShortcutAction::focus, QStringLiteral("F") } };
    EXPECT_EQ(model->restoreShortcut(), QStringLiteral("Ctrl+Alt+Space"));
    // Changes the labels under the existing model, so the next call passes only if it looks them
    // up again.
    fixture.services.shortcuts->shownLabels[ShortcutAction::toggle] = QStringLiteral("Ctrl+Alt+Z");
    EXPECT_EQ(model->restoreShortcut(), QStringLiteral("Ctrl+Alt+Z"));
}

TEST(OverlayHeight, addsEachShownRowForEveryCombination)
{
    // These are the alternatives for the status row, one per round. Each except none adds the row
    // itself, and live adds the transcript as well.
    enum class Status { none, preparing, message, sourceCheck, live };
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    // Four yes-or-no inputs and five statuses give 2 * 2 * 2 * 2 * 5 = 80 combinations.
    for (const bool answerText : { false, true })
        for (const bool busy : { false, true })
            for (const bool collapsed : { false, true })
                for (const bool details : { false, true })
                    for (const Status status : { Status::none, Status::preparing, Status::message,
                                                 Status::sourceCheck, Status::live }) {
                        // One model serves all combinations, so all the inputs are written in each
                        // round. Leaving one out would let a value from the round before change
                        // the height.
                        model->setAnswer(answerText ? QStringLiteral("An answer") : QString());
                        model->setBusy(busy);
                        model->setAnswerCollapsed(collapsed);
                        model->setOverlayDetails(details ? QStringLiteral("sharing") : QString());
                        model->setPreparingListening(status == Status::preparing);
                        model->setListeningMessage(status == Status::message
                                                       ? QStringLiteral("Reconnecting speech…")
                                                       : QString());
                        // Outside the live status the mode is a source check, so a transcript row
                        // there would be an error.
                        model->setMode(status == Status::live ? QStringLiteral("live")
                                                              : QStringLiteral("capture-check"));
                        // Just the two listening statuses need an active phase. The preparing and
                        // message rows must appear while the session is idle.
                        model->setPhase(status == Status::sourceCheck || status == Status::live
                                            ? SessionPhase::listening
                                            : SessionPhase::idle);

                        // Starts from the bare overlay and adds each visible part. All parts
                        // together give 112 + 320 + 176 + 24 + 130 = 762. The sums are whole
                        // numbers, which a double holds exactly, so they can be compared for
                        // equality.
                        double expected = 112;
                        // Being busy opens the answer area even before there is text. Collapsing
                        // hides it in both cases.
                        if ((answerText || busy) && !collapsed)
                            expected += 320;
                        if (details)
                            expected += 176;
                        if (status != Status::none)
                            expected += 24;
                        // Comes on top of the 24 for the status row, so the live status adds 154
                        // in all.
                        if (status == Status::live)
                            expected += 130;
                        EXPECT_EQ(model->overlayHeight(), expected)
                            << "answer " << answerText << " busy " << busy << " collapsed "
                            << collapsed << " details " << details << " status "
                            << static_cast<int>(status);
                        EXPECT_EQ(model->showLiveTranscript(), status == Status::live);
                    }
}

TEST(OverlayHeight, liveTranscriptShowsOnlyInLiveModeWhileActive)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    // Goes through the phases in allSessionPhases and takes the expected value from isActive, so
    // this test needs no edit if that list grows. No record is set, which leaves the phase and the
    // mode to decide.
    for (const SessionPhase phase : allSessionPhases) {
        model->setPhase(phase);
        model->setMode(QStringLiteral("live"));
        EXPECT_EQ(model->showLiveTranscript(), isActive(phase)) << toString(phase).toStdString();
        // The phase is kept and just the mode changes, so an active phase alone is not enough to
        // show the transcript.
        model->setMode(QStringLiteral("practice"));
        EXPECT_FALSE(model->showLiveTranscript());
    }
}

} // namespace

namespace {

// Covers the time after a session, when the phase is no longer active. The transcript then stays
// as long as the current record has something to show.
TEST(OverlayHeight, liveTranscriptStaysWhileTheFinishedRecordHoldsSegments)
{
    struct Case {
        const char *name;
        QString mode;
        bool record;
        bool segment;
        bool shown;
    };
    // Live mode, a record and at least one segment are all required. Rows two to four each take
    // away one of them and expect the transcript to be gone.
    const std::vector<Case> cases {
        { "completed live session with segments", QStringLiteral("live"), true, true, true },
        { "completed live session without segments", QStringLiteral("live"), true, false, false },
        { "no record", QStringLiteral("live"), false, false, false },
        { "a source check never shows it", QStringLiteral("capture-check"), true, true, false },
    };
    for (const Case &row : cases) {
        ModelFixture fixture;
        const auto model = fixture.makeModel();
        model->setMode(row.mode);
        model->setPhase(SessionPhase::completed);
        if (row.record) {
            // The record gets the same mode as the model, so the source check row is a source
            // check in both places.
            SessionRecord record(QStringLiteral("Interview"), row.mode,
                                 QDateTime::currentDateTimeUtc());
            TranscriptSegment segment;
            segment.text = QStringLiteral("Tell me about yourself.");
            segment.endMS = 1000;
            // The record is always made, but the segment goes in just where the row asks for one.
            // A refused merge would leave the transcript empty and test the wrong case, so it
            // stops the test here.
            if (row.segment) {
                ASSERT_TRUE(record.transcript.merge(segment));
            }
            // Handed over when its transcript is complete, so the model is never given a
            // half-filled record.
            model->setCurrent(record);
        }
        EXPECT_EQ(model->showLiveTranscript(), row.shown) << row.name;
        // With the transcript the height is 112 + 130 = 242. The 24 of the status row is missing,
        // because a completed session no longer shows that row.
        EXPECT_EQ(model->overlayHeight(), 112 + (row.shown ? 130 : 0)) << row.name;
    }
}

} // namespace

/*
 * Tests the page of saved sessions from the list down to the files on disk. Most tests put records
 * straight into the model, open the page with libraryOf() and then act on the cards, the search
 * field or an open record's detail, reading the result back from the model. Where saving matters,
 * the window runs with a fake store, whose failures the test controls, or with a real encrypted
 * store in a temporary folder, reached through the coroutines in the middle. The fixture's clock
 * moves only when a test advances it, which makes the pause before a save something a test can
 * stop at.
 */
#include "ModalAnswers.h"
#include "WindowFixture.h"

#include "EventLoopWaits.h"

#include "window/GrowingTextEdit.h"
#include "window/LibraryCard.h"
#include "window/LibraryList.h"
#include "window/LibraryPage.h"
#include "window/QtFileDialogs.h"
#include "window/RecordDetail.h"
#include "window/SymbolButton.h"
#include "window/TranscriptRow.h"

#include "kit/ActionButton.h"
#include "kit/Tag.h"
#include "kit/ThemedLabel.h"

#include "model/adapters/SessionStoreAdapter.h"

#include "ExampleSession.h"
#include "Exporter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Builds a finished session with one segment per line. Tracks alternate, beginning with the
// system's, and times follow on: the first line runs from 0 to 900 ms, the second from 1000 to
// 1900. The transcript starts at revision 1, which the test of stale notes counts on.
SessionRecord recordSaying(const QString &title, const QStringList &lines)
{
    // Recent, so the store's retention keeps it.
    SessionRecord record(title, QStringLiteral("live"), QDateTime::currentDateTimeUtc());
    // Not a whole number on purpose of the check that the card shows "95s": the fraction is cut
    // off, not rounded up to 96.
    record.duration = 95.7;
    QList<TranscriptSegment> segments;
    qint64 start = 0;
    for (const QString &line : lines) {
        TranscriptSegment segment;
        segment.text = line;
        segment.track = segments.size() % 2 ? Track::microphone : Track::system;
        segment.startMS = start;
        segment.endMS = start + 900;
        start += 1000;
        segments.append(segment);
    }
    record.transcript = Transcript(segments, 1);
    return record;
}

// Switches the model to the sessions page and lets the window settle, so the cards for records set
// earlier exist when it returns. Calling it again while the page is open gives the same page,
// which tests use to look a card up anew.
LibraryPage *libraryOf(const WindowFixture &window)
{
    window.model->setPage(QStringLiteral("sessions"));
    window.settle();
    return window.find<LibraryPage>(QStringLiteral("window.page.sessions"));
}

void toggle(LibraryCard *card)
{
    QTest::mouseClick(card->toggle(), Qt::LeftButton);
}

// A file that cannot be opened reads as an empty string, so a missing export shows up as a failed
// comparison of texts.
QString contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The records differ in their titles alone; a search for a word of the transcript would match them
// all.
QList<SessionRecord> rounds(int count)
{
    QList<SessionRecord> records;
    for (int i = 0; i < count; ++i)
        records.append(recordSaying(QStringLiteral("Round %1").arg(i),
                                    { "queues and retries", "a second answer" }));
    return records;
}

// Counts by visibility, since the page may keep hidden cards as children to use again.
// findChildren() by itself would count those too.
qsizetype shownCards(const LibraryPage *page)
{
    const auto cards = page->findChildren<LibraryCard *>();
    return std::ranges::count_if(cards, [](const LibraryCard *card) { return card->isVisible(); });
}

// The columns of `image` that hold ink, as runs of [first, last], left to right,
// each with the height of its ink.
struct InkRun {
    int first;
    int last;
    // The largest extent found in a single column of the run, not the height of the whole mark.
    int height;
};

// Finds the separate marks in a picture of one line of text without reading it. The top left pixel
// stands for the background, so the picture needs an empty corner. With ink in columns 3, 4, 5 and
// 8 the result is two runs, 3 to 5 and 8 to 8.
QList<InkRun> inkRuns(const QImage &image)
{
    const QColor background = image.pixelColor(0, 0);
    QList<InkRun> runs;
    for (int x = 0; x < image.width(); ++x) {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            if (std::abs(image.pixelColor(x, y).lightness() - background.lightness()) > 40) {
                // top keeps the first inked row and bottom moves on to the last, so gaps within a
                // column count towards its height. The threshold leaves out the faint edges of
                // smoothed letters, which would join neighbouring marks.
                top = top < 0 ? y : top;
                bottom = y;
            }
        if (top < 0)
            continue;
        // A column right after the last run belongs to the same mark. A gap of one empty column is
        // enough to begin a new one.
        if (!runs.isEmpty() && runs.last().last == x - 1) {
            runs.last().last = x;
            runs.last().height = std::max(runs.last().height, bottom - top + 1);
        } else {
            runs.append({ x, x, bottom - top + 1 });
        }
    }
    return runs;
}

// The detail line reads in the interface's direction: in Arabic the "·" stands
// at the right of the duration, beside the date, and the date and the duration
// write their numbers with the same digits.
TEST(LibraryPage, theDetailLineKeepsOneFormOfNumbersAndItsSeparatorBesideTheDate)
{
    // Language and scheme are crossed because the ink is measured against the background, which
    // has to work for light text on dark and for dark on light.
    for (const auto &[locale, appearance] :
         { std::pair { "ar", "dark" }, std::pair { "ar", "light" }, std::pair { "en", "dark" },
           std::pair { "en", "light" } }) {
        SCOPED_TRACE(std::string(locale) + " " + appearance);
        WindowFixture window;
        window.model->setLocale(QString::fromLatin1(locale));
        window.model->setAppearance(QString::fromLatin1(appearance));
        SessionRecord record = recordSaying(QStringLiteral("Backend role"), { "Kafka" });
        // The day is 12 so that the date holds a number to look for. The year is the current one,
        // whatever day the test runs on.
        record.startedAt = QDateTime(QDate(QDate::currentDate().year(), 1, 12), QTime(10, 0));
        record.duration = 125.4;
        window.model->setRecords({ record });
        LibraryPage *page = libraryOf(window);
        ASSERT_NE(page, nullptr);
        LibraryCard *card = page->card(record.id);
        ASSERT_NE(card, nullptr);
        window.picture(QStringLiteral("library-detail-line-%1-%2")
                           .arg(QLatin1String(locale), QLatin1String(appearance)));

        const QString date = card->findChild<QLabel *>(QStringLiteral("library.card.date"))->text();
        EXPECT_TRUE(date.contains(QStringLiteral("12"))) << date.toStdString();
        // The range is that of the Arabic-Indic digits. The duration is written with Latin digits,
        // so one of these in the date would put two forms of numbers on one line.
        for (const QChar c : date)
            EXPECT_FALSE(c.unicode() >= 0x0660 && c.unicode() <= 0x0669) << date.toStdString();

        auto *duration = card->findChild<QLabel *>(QStringLiteral("library.card.duration"));
        ASSERT_NE(duration, nullptr);
        // Compares the end of the text, which leaves room for characters ahead of the dot that are
        // not drawn. As with the other duration, 125.4 loses its fraction.
        EXPECT_TRUE(duration->text().endsWith(QStringLiteral("· 125s")));
        const QList<InkRun> runs = inkRuns(duration->grab().toImage());
        // The dot and at least three more marks must stand apart; with fewer, the first or last
        // run could be the dot joined to a digit.
        ASSERT_GE(runs.size(), 4);
        const int tallest = std::max_element(runs.begin(), runs.end(), [](auto a, auto b) {
                                return a.height < b.height;
                            })->height;
        // The dot is the one short mark; it leads the line on its reading side.
        const InkRun dot
            = QLatin1String(locale) == QLatin1String("ar") ? runs.last() : runs.first();
        // With a tallest run of 10 pixels the dot may have at most 4. A digit or the letter at
        // that end would fail, so this checks the place of the dot as well as its size.
        EXPECT_LT(dot.height * 2, tallest);
    }
}

// The model's selection is the single source of which card is open. Each click is checked on both
// sides: the id the model holds, and whether the card has a detail at all, since a closed card's
// detail is null.
TEST(LibraryPage, aCardIsOpenExactlyWhileTheModelSelectsIt)
{
    WindowFixture window;
    const SessionRecord first = recordSaying(QStringLiteral("Backend role"), { "Kafka" });
    const SessionRecord second = recordSaying(QStringLiteral("Design role"), { "Figma" });
    window.model->setRecords({ first, second });
    LibraryPage *page = libraryOf(window);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->cards().size(), 2u);
    EXPECT_FALSE(window.find(QStringLiteral("library.empty"))->isVisible());
    LibraryCard *firstCard = page->card(first.id);
    LibraryCard *secondCard = page->card(second.id);
    EXPECT_EQ(
        firstCard->findChild<QWidget *>(QStringLiteral("library.card.duration"))->property("text"),
        QStringLiteral("· 95s"));

    // The results are read without settling first, so the click must update the model and the card
    // before it returns.
    toggle(firstCard);
    EXPECT_EQ(window.model->selectedRecord(), first.id);
    ASSERT_NE(firstCard->detail(), nullptr);
    EXPECT_EQ(firstCard->toggle()->symbol(), QStringLiteral("chevron.up"));

    // Opening another closes the first; pressing it again leaves none open.
    toggle(secondCard);
    EXPECT_EQ(window.model->selectedRecord(), second.id);
    EXPECT_EQ(firstCard->detail(), nullptr);
    EXPECT_NE(secondCard->detail(), nullptr);
    toggle(secondCard);
    EXPECT_EQ(window.model->selectedRecord(), std::nullopt);
    EXPECT_EQ(secondCard->detail(), nullptr);

    // A search that hides the open card keeps the selection; the card comes
    // back open, and cards are reused by id throughout.
    toggle(firstCard);
    auto *search = window.find<QLineEdit>(QStringLiteral("library.search"));
    QTest::keyClicks(search, QStringLiteral("fig"));
    EXPECT_EQ(window.model->search(), QStringLiteral("fig"));
    ASSERT_EQ(page->cards().size(), 1u);
    // Compares pointers, not ids: the card that stays listed has to be the same object, not a new
    // one for the same record.
    EXPECT_EQ(page->cards().front(), secondCard);
    EXPECT_EQ(window.model->selectedRecord(), first.id);
    // Typed after what is there, so the search is now "figzz", which neither record contains.
    QTest::keyClicks(search, QStringLiteral("zz"));
    EXPECT_TRUE(page->cards().empty());
    EXPECT_TRUE(window.find(QStringLiteral("library.empty"))->isVisible())
        << "a search that matches nothing offers the example too";
    // clear() emits textChanged but not textEdited, and the Backspace then finds an empty field.
    // Setting the model's search as well makes the list return whichever of the signals the page
    // listens to.
    search->clear();
    QTest::keyClick(search, Qt::Key_Backspace);
    window.model->setSearch(QString());
    window.settle();
    ASSERT_EQ(page->cards().size(), 2u);
    EXPECT_EQ(page->card(second.id), secondCard);
    // The card is looked up again, because its row had been out of the list, and its detail must
    // be there without another click.
    EXPECT_NE(page->card(first.id)->detail(), nullptr);
}

// Begins from an empty library, where the page offers the example. Opening it must add a record
// that is already selected, so the card comes with its detail.
TEST(LibraryPage, theExampleArrivesOpenWithItsTagAndNoGenerateButton)
{
    WindowFixture window;
    window.model->setRecords({});
    LibraryPage *page = libraryOf(window);
    EXPECT_TRUE(window.find(QStringLiteral("library.empty"))->isVisible());
    EXPECT_TRUE(page->cards().empty());

    QTest::mouseClick(window.find<ActionButton>(QStringLiteral("library.viewExample")),
                      Qt::LeftButton);
    ASSERT_EQ(page->cards().size(), 1u);
    LibraryCard *card = page->cards().front();
    EXPECT_TRUE(card->findChild<Tag *>(QStringLiteral("library.card.example"))->isVisible());
    ASSERT_NE(card->detail(), nullptr);
    EXPECT_FALSE(
        card->detail()->findChild<QWidget *>(QStringLiteral("detail.generate"))->isVisible());
    EXPECT_FALSE(window.find(QStringLiteral("library.empty"))->isVisible());
    // Edits of the example change the library only.
    const QUuid segment = card->detail()->record().transcript.finals().first().id;
    // The segment's id is taken from the record the detail shows, as the example is made by the
    // application and the test has no copy of it.
    QTest::keyClicks(card->detail()->row(segment)->field(), QStringLiteral("!"));
    EXPECT_TRUE(window.model->records().first().transcript.segments().first().correctedText);
    // Moves the clock well past the pause before a save, so that a write the edit had caused would
    // have been due by now.
    window.fixture.clock.advance(5);
    window.settle();
    EXPECT_EQ(window.fixture.services.store, nullptr) << "preview opens no store";
}

TEST(LibraryPage, theStaleTagFollowsCorrectionsAndFreshNotes)
{
    WindowFixture window;
    SessionRecord record = recordSaying(QStringLiteral("Interview"), { "Tell me about Kafka" });
    const QUuid segment = record.transcript.finals().first().id;
    InterviewNotes notes;
    notes.summary = QStringLiteral("Kafka came up.");
    notes.points = { { QStringLiteral("Streams"), { segment, segment }, {}, {} } };
    // Notes remember the revision they were written from. They count as fresh while it equals the
    // transcript's own, so the record starts without the tag.
    notes.transcriptRevision = record.transcript.revision();
    record.notes = notes;
    window.model->setRecords({ record });
    window.model->setSelectedRecord(record.id);
    RecordDetail *detail = libraryOf(window)->card(record.id)->detail();
    ASSERT_NE(detail, nullptr);
    auto *stale = detail->findChild<Tag *>(QStringLiteral("detail.stale"));
    EXPECT_FALSE(stale->isVisible());
    EXPECT_TRUE(detail->findChild<QWidget *>(QStringLiteral("detail.sources"))
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("↳ ")));

    // One letter is one correction and takes the transcript from revision 1 to 2, while the notes
    // stay at 1. That difference is what the tag shows.
    QTest::keyClicks(detail->row(segment)->field(), QStringLiteral("s"));
    EXPECT_TRUE(stale->isVisible());
    EXPECT_EQ(window.model->records().first().transcript.revision(), 2);

    // Notes written from the corrected transcript clear it.
    SessionRecord renewed = window.model->records().first();
    // Works on a copy of the model's record, which already holds the correction. Changing the
    // record made at the top instead would put the old transcript back.
    renewed.notes->transcriptRevision = renewed.transcript.revision();
    window.model->updateRecord(renewed);
    // The detail has to be the same object after the update; otherwise the stale pointer read next
    // would belong to a deleted widget.
    EXPECT_EQ(libraryOf(window)->card(record.id)->detail(), detail) << "the open detail is kept";
    EXPECT_FALSE(stale->isVisible());
}

// Each keystroke goes into the model, and the model's change comes back to the page. The test
// makes sure that this round trip does not rebuild the field or set its text again, which would
// throw the cursor to another place.
TEST(LibraryPage, typingInsideACorrectionKeepsTheFieldAndItsCursor)
{
    WindowFixture window;
    const SessionRecord record = recordSaying(QStringLiteral("Interview"), { "I led a tam" });
    const QUuid segment = record.transcript.finals().first().id;
    window.model->setRecords({ record });
    window.model->setSelectedRecord(record.id);
    RecordDetail *detail = libraryOf(window)->card(record.id)->detail();
    GrowingTextEdit *field = detail->row(segment)->field();
    field->setFocus();
    QTextCursor cursor = field->textCursor();
    // Position 9 lies between the "t" and the "a" of "tam". The "e" goes in there, which gives
    // "team" and leaves the cursor at 10.
    cursor.setPosition(9);
    field->setTextCursor(cursor);
    QTest::keyClick(field, Qt::Key_E);
    EXPECT_EQ(window.model->records().first().transcript.finals().first().displayText(),
              QStringLiteral("I led a team"));
    EXPECT_EQ(detail->row(segment)->field(), field);
    EXPECT_EQ(field->textCursor().position(), 10);
    EXPECT_TRUE(field->hasFocus());

    // A long correction grows the field instead of scrolling it.
    const int oneLine = field->height();
    // Adds 600 characters, 15 in each of 40 repeats, at the cursor in the middle of the word; only
    // the length matters from here on.
    QTest::keyClicks(field, QString(QStringLiteral("and shipped it ")).repeated(40));
    window.settle();
    EXPECT_GT(field->height(), 3 * oneLine);
}

// The same terms are looked up before and after the edits, so an index or a cache that kept a
// record's first words would be caught, both by what it still finds and by what it misses.
TEST(LibraryPage, theSearchFindsAnEditedRecordByItsNewWordsAndNotItsOldOnes)
{
    WindowFixture window;
    const SessionRecord record
        = recordSaying(QStringLiteral("Platform interview"), { "We stream events through Kafka" });
    const SessionRecord other
        = recordSaying(QStringLiteral("Design chat"), { "Tell me about caching" });
    window.model->setRecords({ record, other });
    LibraryPage *page = libraryOf(window);
    auto *search = window.find<QLineEdit>(QStringLiteral("library.search"));
    // Replaces the search by typing, as a user would, and returns the ids in the order listed. An
    // empty text brings the whole list back, which the test needs before it opens a card the last
    // search may have hidden.
    const auto listedFor = [&](const QString &text) {
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Backspace);
        QTest::keyClicks(search, text);
        QList<QUuid> listed;
        for (const LibraryCard *card : page->cards())
            listed.append(card->id());
        return listed;
    };
    const QList<QUuid> onlyRecord { record.id };
    ASSERT_EQ(listedFor(QStringLiteral("kafka")), onlyRecord);

    // Edited through the open card: a correction and the user's notes.
    listedFor(QString());
    window.model->setSelectedRecord(record.id);
    RecordDetail *detail = page->card(record.id)->detail();
    GrowingTextEdit *field = detail->row(record.transcript.finals().first().id)->field();
    field->setFocus();
    field->selectAll();
    // The whole line is selected first, so the typing replaces it and "Kafka" is gone from the
    // text shown.
    QTest::keyClicks(field, QStringLiteral("We stream events through Pulsar"));
    auto *notes = detail->findChild<GrowingTextEdit *>(QStringLiteral("detail.userNotes"));
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("Ask about salary"));
    // Renamed by the model, as notes and edits elsewhere do.
    SessionRecord renamed = window.model->records().first();
    // The copy was taken after the typing, so the update carries the correction and the notes
    // along with the new title.
    renamed.title = QStringLiteral("Staff interview");
    window.model->updateRecord(renamed);

    struct Row {
        const char *search;
        QList<QUuid> listed;
    };
    // "kafka" and "platform" were replaced and must find nothing. "pulsar", "salary" and "staff"
    // come from the correction, the notes and the new title. "caching" shows that the record
    // nobody edited is still found.
    for (const Row &row : std::initializer_list<Row> { { "kafka", {} },
                                                       { "pulsar", onlyRecord },
                                                       { "salary", onlyRecord },
                                                       { "platform", {} },
                                                       { "staff", onlyRecord },
                                                       { "caching", { other.id } } })
        EXPECT_EQ(listedFor(QString::fromUtf8(row.search)), row.listed) << row.search;
}

// Edits are held back until a pause and then written together. The test types 50 characters
// without moving the clock, expects no save, then moves it and expects exactly one.
TEST(LibraryPage, quickEditsOfOneRecordAreWrittenOnceWithTheLastText)
{
    WindowFixture window(WindowOptions { { 1120, 690 }, false, nullptr });
    // The store is opened in the background once the window is up, so the pointer is null until
    // then.
    ASSERT_TRUE(settle([&] { return window.fixture.services.store != nullptr; }));
    const SessionRecord record = recordSaying(QStringLiteral("Interview"), { "Hello" });
    window.model->setRecords({ record });
    window.model->setSelectedRecord(record.id);
    RecordDetail *detail = libraryOf(window)->card(record.id)->detail();
    GrowingTextEdit *field = detail->row(record.transcript.finals().first().id)->field();
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, QString(50, QLatin1Char('x')));
    window.settle();
    EXPECT_TRUE(window.fixture.services.store->saved.empty()) << "nothing before the pause";

    // The pause is over once the clock has moved. The save itself still runs through the event
    // loop, hence the wait that follows.
    window.fixture.clock.advance(1);
    ASSERT_TRUE(settle([&] { return !window.fixture.services.store->saved.empty(); }));
    // Gives a second save time to appear. Without this the count could be read before a surplus
    // write had arrived.
    idle(50);
    ASSERT_EQ(window.fixture.services.store->saved.size(), 1u);
    EXPECT_EQ(
        window.fixture.services.store->saved.front().transcript.finals().first().displayText(),
        QStringLiteral("Hello") + QString(50, QLatin1Char('x')));
}

// Opens the store of `owner` under `root` with the test's own keyring item.
QCoro::Task<std::expected<OpenedStore, QString>> openReal(QString owner, QString root)
{
    // ctest runs each case as a process of its own, side by side: a keyring
    // service per process keeps one case's content key from replacing
    // another's.
    static const QString service
        = QStringLiteral("com.tesrano.test.window.%1").arg(QCoreApplication::applicationPid());
    auto opening = SessionRepository::open(owner, Keychain(service), root);
    auto opened = co_await std::move(opening);
    // Only the description of the error is passed on, since the window's services take a plain
    // string.
    if (!opened)
        co_return std::unexpected(opened.error().description);
    // The repository moves into the adapter and the adapter into the result, so the caller owns
    // the open store and closes it by letting go of it.
    co_return OpenedStore(std::make_unique<SessionStoreAdapter>(std::move(*opened)));
}

// Stores the record as a session that ended earlier would have.
QCoro::Task<bool> storeRecord(QString root, SessionRecord record)
{
    auto opening = openReal(QStringLiteral("local-device"), root);
    auto opened = co_await std::move(opening);
    if (!opened)
        co_return false;
    // The opened store is a local of the coroutine and lives in its frame, so it is still there
    // while the save is awaited.
    auto saving = opened->store->save(std::move(record));
    co_return (co_await std::move(saving)).has_value();
}

// The correction of the record's first segment as the store at `root`
// holds it, read through a store opened anew.
QCoro::Task<std::optional<QString>> storedCorrection(QString root, QUuid id)
{
    auto opening = openReal(QStringLiteral("local-device"), root);
    auto opened = co_await std::move(opening);
    if (!opened)
        co_return std::nullopt;
    // Reads through the same listing the application uses, so a record that was written but cannot
    // be listed counts as not stored.
    auto listing = opened->store->list(QDateTime::currentDateTimeUtc(), 30);
    const auto listed = co_await std::move(listing);
    if (!listed)
        co_return std::nullopt;
    // A record that is not found ends in nullopt like a failed opening or listing. Callers that
    // poll treat all three as not there yet.
    for (const SessionRecord &record : listed->records)
        if (record.id == id)
            co_return record.transcript.finals().first().displayText();
    co_return std::nullopt;
}

// True only if the store opened and the deletion succeeded, so the tests can also check their own
// clean-up.
QCoro::Task<bool> deleteStore(QString root)
{
    auto opening = openReal(QStringLiteral("local-device"), root);
    auto opened = co_await std::move(opening);
    if (!opened)
        co_return false;
    auto deleting = opened->store->deleteAll();
    co_return (co_await std::move(deleting)).has_value();
}

// Goes the whole way with the real store: a record is saved before the window exists, edited in
// the window, and read back through another opening of the store after the window is gone.
TEST(LibraryPage, editsLeftWhenThePageClosesReachTheRealStore)
{
    QTemporaryDir root;
    const QString folder = root.path();
    const SessionRecord record = recordSaying(QStringLiteral("Interview"), { "Hello" });
    // waitFor() runs an event loop until the coroutine has finished, which lets a plain test body
    // use these tasks.
    ASSERT_TRUE(QCoro::waitFor(storeRecord(folder, record)));
    WindowOptions options;
    options.preview = false;
    // Both lambdas capture the folder by value, as the factory may call the inner one after the
    // outer one has returned.
    options.services = [folder](FakeServiceFactory &services) {
        services.realStore = [folder](QString owner) { return openReal(owner, folder); };
    };
    {
        // The inner block ends the window's life before the store is read again, so what is found
        // below no longer depends on the window.
        WindowFixture window(options);
        // The keyring may take a while to hand out the content key.
        ASSERT_TRUE(settle([&] { return window.model->records().size() == 1; }, 20000));
        window.model->setSelectedRecord(record.id);
        RecordDetail *detail = libraryOf(window)->card(record.id)->detail();
        GrowingTextEdit *field = detail->row(record.transcript.finals().first().id)->field();
        field->moveCursor(QTextCursor::End);
        // The letters run from a to z and start over at the 27th key, so a lost, doubled or
        // swapped keystroke would change the text. The fiftieth is "x".
        for (int i = 0; i < 50; ++i)
            QTest::keyClick(field, static_cast<char>('a' + i % 26));
        // Leaving the page writes what waits for its pause.
        window.model->setPage(QStringLiteral("prepare"));
        // The fixture's clock was never advanced, so a write that happens here comes from leaving
        // the page and not from the pause running out.
        window.settle();
        EXPECT_EQ(window.model->error(), std::nullopt);
    }
    QString expected = QStringLiteral("Hello");
    for (int i = 0; i < 50; ++i)
        expected.append(QLatin1Char(static_cast<char>('a' + i % 26)));
    std::optional<QString> stored;
    // The write may still be under way, so the store is opened and read again until the text
    // matches or the wait runs out. stored keeps the last reading for the failure message.
    EXPECT_TRUE(settle([&] {
        stored = QCoro::waitFor(storedCorrection(folder, record.id));
        return stored == expected;
    })) << stored.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_TRUE(QCoro::waitFor(deleteStore(folder)));
}

// Exports through the real file dialog and compares each file with what the exporter gives for the
// same record. The record has two segments and user notes, so the formats have something to differ
// in.
TEST(LibraryPage, exportsEachFormatThroughTheFileDialog)
{
    WindowFixture window;
    SessionRecord record = recordSaying(QStringLiteral("Interview"), { "Question", "Answer" });
    record.userNotes = QStringLiteral("Follow up");
    window.model->setRecords({ record });
    window.model->setSelectedRecord(record.id);
    // Puts in the dialogs that open real windows; the tests answer those as modal widgets.
    window.model->installFileDialogs(std::make_unique<QtFileDialogs>(window.view.get()));
    RecordDetail *detail = libraryOf(window)->card(record.id)->detail();
    auto *menu = detail->findChild<QMenu *>(QStringLiteral("detail.exportMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (QAction *item : menu->actions())
        labels.append(item->text());
    EXPECT_EQ(labels, (QStringList { "MD", "TXT", "JSON", "SRT" }));

    QTemporaryDir folder;
    for (QAction *item : menu->actions()) {
        // The action's data is the file extension, used for the path here and for choosing the
        // comparison below.
        const QString path = folder.filePath(QStringLiteral("out.") + item->data().toString());
        // The answer is set up before the trigger, because the dialog opens and is answered during
        // it. The file can be read as soon as trigger() returns.
        answerModals({ [&](QWidget *modal) { chooseFile(modal, path); } });
        item->trigger();
        const QString written = contents(path);
        const QString format = item->data().toString();
        if (format == QStringLiteral("json")) {
            const QJsonObject json = QJsonDocument::fromJson(written.toUtf8()).object();
            EXPECT_EQ(json.value(QStringLiteral("userNotes")).toString(), record.userNotes);
        } else if (format == QStringLiteral("srt")) {
            EXPECT_EQ(written, Exporter::srt(record.transcript));
        } else {
            // Reached by both "md" and "txt": the two formats hold the same text and differ in the
            // extension.
            EXPECT_EQ(written, Exporter::markdown(record)) << format.toStdString();
        }
    }
    // Cancelling the dialog writes nothing.
    answerModals({ [](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); } });
    menu->actions().first()->trigger();
    // One file for each of the four formats, so the cancelled export has added none.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4);
    EXPECT_EQ(window.model->error(), std::nullopt);
}

TEST(LibraryPage, deletingASessionAsksFirst)
{
    WindowFixture window;
    const SessionRecord record = recordSaying(QStringLiteral("Interview"), { "Hello" });
    window.model->setRecords({ record });
    window.model->setSelectedRecord(record.id);
    LibraryPage *page = libraryOf(window);
    auto *remove = page->card(record.id)->detail()->findChild<QAbstractButton *>(
        QStringLiteral("detail.delete"));

    // Refusing comes first, while the record is still there to be kept; the same button is then
    // pressed again, which also shows that a refusal leaves it usable.
    answerModals({ [](QWidget *modal) { answerDeletion(modal, false); } });
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(window.model->records().size(), 1);

    answerModals({ [](QWidget *modal) { answerDeletion(modal, true); } });
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(window.model->records().isEmpty());
    // The deleted record was the selected one, and the selection must not go on naming an id that
    // no longer exists.
    EXPECT_EQ(window.model->selectedRecord(), std::nullopt);
    window.settle();
    EXPECT_TRUE(page->cards().empty());
}

} // namespace

// Stores two records, damages the file of one and opens the window on the folder. The readable one
// must be listed, the other counted in the notice, and the damaged file left byte for byte as the
// test wrote it.
TEST(LibraryPage, saysHowManySavedSessionsCouldNotBeReadAndLeavesTheirFilesAlone)
{
    QTemporaryDir root;
    const QString folder = root.path();
    const SessionRecord readable = recordSaying(QStringLiteral("Readable"), { "Hello" });
    const SessionRecord damaged = recordSaying(QStringLiteral("Damaged"), { "Goodbye" });
    ASSERT_TRUE(QCoro::waitFor(storeRecord(folder, readable)));
    ASSERT_TRUE(QCoro::waitFor(storeRecord(folder, damaged)));
    // The path is rebuilt from the store's layout: a folder named by the SHA-256 of the owner in
    // hex, and in it a file named by the record's id in capitals without braces. The owner must be
    // the one storeRecord() uses.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash("local-device", QCryptographicHash::Sha256).toHex());
    const QString path = folder + QLatin1Char('/') + hash + QLatin1Char('/')
        + damaged.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".session");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    // Flips a single bit in the middle. The exclusive or always changes the byte, and the length
    // stays the same, so the damage is in the contents and not a cut file.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
    // Reading left the position at the end; writing from there would have appended a second copy
    // instead of replacing the first.
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    WindowOptions options;
    options.preview = false;
    options.services = [folder](FakeServiceFactory &services) {
        services.realStore = [folder](QString owner) { return openReal(owner, folder); };
    };
    {
        WindowFixture window(options);
        // One record is the final state here, as the damaged one never reaches the model. The long
        // limit allows for the keyring.
        ASSERT_TRUE(settle([&] { return window.model->records().size() == 1; }, 20000));
        // Opening the store brings the guide back for a new account: the
        // picture is of the page.
        window.model->setTutorialVisible(false);
        window.model->setPermissionSetupVisible(false);
        LibraryPage *page = libraryOf(window);
        auto *notice = window.find<ThemedLabel>(QStringLiteral("library.unread"));
        ASSERT_NE(notice, nullptr);
        // isHidden() asks whether the notice itself was hidden, so the answer does not depend on
        // the state of the widgets around it.
        EXPECT_FALSE(notice->isHidden());
        EXPECT_EQ(notice->text(),
                  QStringLiteral("1 saved session could not be read. Its file is kept as it is."));
        ASSERT_EQ(page->cards().size(), 1u);
        EXPECT_EQ(page->cards().front()->id(), readable.id);
        window.picture(QStringLiteral("library-unreadable"));
        window.model->setLocale(QStringLiteral("ar"));
        window.settle();
        EXPECT_EQ(notice->text(),
                  QStringLiteral("تعذّرت قراءة جلسة محفوظة واحدة. يبقى ملفها كما هو."));
        window.picture(QStringLiteral("library-unreadable-ar"));
    }
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // bytes holds the damaged contents, so neither a repair, a rewrite nor a removal of the file
    // would pass.
    EXPECT_EQ(kept.readAll(), bytes) << "the unreadable file was touched";
    EXPECT_TRUE(QCoro::waitFor(deleteStore(folder)));
}

// The tag follows the model's set of unsaved records. The test makes a save fail, sees the tag
// appear, then lets a save of the same record succeed and sees it go.
TEST(LibraryPage, aRecordNotSavedYetCarriesItsTagUntilItIsSaved)
{
    // A store of its own, whose saves the test fails.
    WindowFixture window(WindowOptions { { 1120, 690 }, false, nullptr });
    ASSERT_TRUE(settle([&] { return window.fixture.services.store != nullptr; }));
    // Opening the store brings the guide and the audio setup back for a new
    // account: the test is of the page.
    window.model->setTutorialVisible(false);
    window.model->setPermissionSetupVisible(false);
    // The fake store belongs to the fixture's services; both references stay good as long as the
    // window does.
    FakeSessionStore &store = *window.fixture.services.store;
    RecordSaving &saving = window.model->recordSaving();
    const SessionRecord record = recordSaying(QStringLiteral("Interview"), { "Hello" });
    window.model->setRecords({ record });
    LibraryPage *page = libraryOf(window);
    // Looks the card and its tag up at each use, so the checks hold even if the page has made a
    // new card in between.
    const auto tag = [&] {
        return page->card(record.id)->findChild<Tag *>(QStringLiteral("library.card.unsaved"));
    };
    ASSERT_NE(tag(), nullptr);
    EXPECT_FALSE(tag()->isVisible());
    EXPECT_FALSE(window.find(QStringLiteral("library.unread"))->isVisible());

    // The saving engine publishes a record whose save failed as unsaved.
    saving.setCurrent(record);
    // While this is set the fake store's saves fail with the text; resetting it further down lets
    // them succeed again.
    store.failure = QStringLiteral("The disk is full.");
    saving.saveRunning(record.duration, false);
    // The save runs in the background, so its failure is waited for in the model first, and the
    // window settles after that to show it.
    ASSERT_TRUE(settle([&] { return !window.model->unsavedRecords().isEmpty(); }));
    window.settle();
    EXPECT_TRUE(tag()->isVisible());
    EXPECT_EQ(tag()->text(), QStringLiteral("NOT SAVED"));
    window.picture(QStringLiteral("library-not-saved"));
    window.model->setLocale(QStringLiteral("ar"));
    window.settle();
    EXPECT_EQ(tag()->text(), QStringLiteral("غير محفوظة"));

    store.failure.reset();
    saving.saveRunning(record.duration, false);
    ASSERT_TRUE(settle([&] { return window.model->unsavedRecords().isEmpty(); }));
    window.settle();
    EXPECT_FALSE(tag()->isVisible());
}

// Hundreds of records list in a scrolling page whose height counts them all,
// yet a keystroke that hides every card and brings them back shows, lays out
// and makes only the cards of the rows in view and a view's height either
// side; scrolling brings the cards of the rows it reaches. In both directions
// the cards fill the list's width.
TEST(LibraryPage, aKeystrokeOverManyRecordsLaysOutOnlyTheCardsNearTheView)
{
    for (const char *locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        WindowFixture window;
        window.model->setLocale(QString::fromLatin1(locale));
        constexpr int count = 300;
        window.model->setRecords(rounds(count));
        LibraryPage *page = libraryOf(window);
        ASSERT_NE(page, nullptr);
        auto *scroll = window.find<QScrollArea>(QStringLiteral("window.scroll"));
        auto *list = window.find<LibraryList>(QStringLiteral("library.list"));
        ASSERT_EQ(page->listedCount(), count);
        ASSERT_FALSE(page->cards().empty());
        // The number of cards allowed is worked out from the sizes on screen, since fonts and
        // styles change the height of a row.
        const int view = scroll->viewport()->height();
        // The distance from one row to the next, taken from a closed card. No record is selected
        // in this test, so the rows share this height.
        const int row = page->cards().front()->height() + LibraryList::spacing;
        // Three views' worth of rows, and a card cut at each end.
        const qsizetype bound = 3 * view / row + 2;
        // With a view of 600 and a row of 100 the bound is 20 cards for 300 records. All card
        // children are counted, so hidden ones may not pile up either.
        EXPECT_LE(page->findChildren<LibraryCard *>().size(), bound);
        // The scroll bar's maximum is the height of the contents less one view. The second view
        // taken off is slack, far less than the rows without cards add up to.
        EXPECT_GE(scroll->verticalScrollBar()->maximum(), count * row - 2 * view)
            << "the rows without a card count in the page's height";
        for (const LibraryCard *card : page->cards())
            EXPECT_EQ(card->geometry(), QRect(0, card->y(), list->width(), card->height()));

        auto *search = window.find<QLineEdit>(QStringLiteral("library.search"));
        // No title or line made by rounds() contains a "z", so one key empties the list.
        QTest::keyClick(search, Qt::Key_Z);
        window.settle();
        EXPECT_EQ(page->listedCount(), 0);
        EXPECT_EQ(shownCards(page), 0);
        QTest::keyClick(search, Qt::Key_Backspace);
        window.settle();
        EXPECT_EQ(page->listedCount(), count);
        // Each card the page holds is shown again; a card left hidden after the search would make
        // the two counts differ.
        EXPECT_EQ(shownCards(page), qsizetype(page->cards().size()));
        EXPECT_LE(page->findChildren<LibraryCard *>().size(), bound)
            << "the cards come back, none new";

        const QList<SessionRecord> listed = window.model->filteredRecords();
        // The maximum is read again after each settle, so the scrolling still gets to the end if
        // the range changes while the cards there are laid out.
        for (int i = 0; i < 3; ++i) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            window.settle();
        }
        const LibraryCard *last = page->card(listed.last().id);
        ASSERT_NE(last, nullptr);
        // The card's place is turned into the viewport's coordinates; the last card must lie
        // wholly inside, not just touch the edge.
        const QRect inView(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inView));
        // The first row is now far from the view and has given up its card, though its record is
        // still listed.
        EXPECT_EQ(page->card(listed.first().id), nullptr);
        EXPECT_LE(shownCards(page), bound);
        window.picture(QStringLiteral("library-many-end-") + QString::fromLatin1(locale));
    }
}

// Cards are made as their rows come near the view, in whatever order a search
// and the scrolling bring them, and a detail as its card opens; Tab still goes
// from the search through the rows top to bottom, into the open card's detail
// before the next card, and on past the rows the view held at first.
TEST(LibraryPage, tabWalksTheRowsInTheirOrderWhateverOrderTheirCardsWereMadeIn)
{
    // Qt's default tab order follows the order in which widgets were made, so cards made out of
    // order are the case that needs care. The test brings it about with a search and then walks
    // the rows by Tab alone.
    WindowFixture window;
    constexpr int count = 60;
    window.model->setRecords(rounds(count));
    LibraryPage *page = libraryOf(window);
    ASSERT_NE(page, nullptr);
    window.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.view.get()));
    auto *search = window.find<QLineEdit>(QStringLiteral("library.search"));
    search->setFocus(Qt::TabFocusReason);
    // Only the later rows match, so their cards are made first.
    QTest::keyClicks(search, QStringLiteral("Round 5"));
    window.settle();
    // "Round 5" matches 5 and 50 to 59, eleven of the 60 records, so the cards of the other rows
    // are made after these.
    ASSERT_LT(page->listedCount(), count);
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_Backspace);
    window.settle();
    ASSERT_EQ(page->listedCount(), count);
    const QList<SessionRecord> listed = window.model->filteredRecords();
    // The third row is opened, so the walk meets closed cards both before and after the detail.
    const int opened = 2;
    toggle(page->card(listed[opened].id));
    window.settle();
    ASSERT_NE(page->card(listed[opened].id)->detail(), nullptr);

    search->setFocus(Qt::TabFocusReason);
    QList<QUuid> reached;
    bool inDetail = false;
    // The limit on presses ends the walk if the focus stops moving forward. Forty rows are asked
    // for so that the walk has to go beyond the cards first in view.
    for (int press = 0; press < 300 && reached.size() < 40; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Lets the page scroll to the focus and make the next cards before the next press looks
        // for them.
        window.settle();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const LibraryCard *card = nullptr;
        // Climbs from the focused widget to the card around it, as Tab stops on buttons and fields
        // inside a card. Leaving the cards early ends the test.
        for (QWidget *up = focus; up && !card; up = up->parentWidget())
            card = qobject_cast<LibraryCard *>(up);
        ASSERT_NE(card, nullptr) << "Tab left the rows at " << reached.size();
        // Several stops within one card count once. Coming back to an earlier card would add its
        // id a second time and break the comparison of orders below.
        if (reached.isEmpty() || reached.last() != card->id())
            reached.append(card->id());
        const RecordDetail *detail = card->detail();
        // Stays true once a stop inside an open detail has been seen. The ids alone would not show
        // whether the walk went into the detail or passed over it.
        inDetail = inDetail || (detail && detail->isAncestorOf(focus));
    }
    ASSERT_EQ(reached.size(), 40);
    for (int i = 0; i < reached.size(); ++i)
        EXPECT_EQ(reached[i], listed[i].id) << "row " << i;
    EXPECT_TRUE(inDetail);
}

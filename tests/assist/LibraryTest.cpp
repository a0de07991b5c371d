/*
 * Exercises the session library through the model: searching records, generating notes, deleting
 * and exporting. Each test fills the library directly with made-up records, calls one model
 * operation and compares the library, the fake store, the fake backend or the files written. Notes
 * and deletions finish after the call returns, so those tests wait for a visible effect before
 * comparing. Exports are compared right after the call, with a scripted dialog standing in for the
 * user's choice of file.
 */
#include "AssistFixture.h"

#include "Exporter.h"
#include "UuidText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Answers the save dialog as the test says and remembers what it suggested.
class ScriptedDialogs final : public FileDialogPort {
public:
    // An empty location plays the part of a cancelled dialog. A set one carries the path and
    // whether the user agreed to replace a file there.
    std::optional<SaveLocation> location;
    std::optional<QString> openPath;
    QStringList suggested;

    std::optional<SaveLocation> chooseSaveLocation(const QString &fileName) override
    {
        suggested.append(fileName);
        return location;
    }
    std::optional<QString> choosePlainTextFile() override { return openPath; }
};

// A file that cannot be opened reads as empty, so a missing export shows up as a mismatch with the
// expected bytes.
QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The reply has one point resting on the given segment, which lets a test choose between a good
// and a bad citation. Its transcript revision is fixed at 1, the revision recordWith gives by
// default, so it fits a record that has not been corrected.
FakeReply notesCiting(const QUuid &source)
{
    const QJsonObject item { { QStringLiteral("text"), QStringLiteral("Point") },
                             { QStringLiteral("sourceIDs"), QJsonArray { uuidText(source) } } };
    const QJsonObject notes { { QStringLiteral("summary"), QStringLiteral("Summary") },
                              { QStringLiteral("points"), QJsonArray { item } },
                              { QStringLiteral("actions"), QJsonArray() },
                              { QStringLiteral("transcriptRevision"), 1 },
                              { QStringLiteral("promptVersion"), QStringLiteral("v") } };
    return FakeReply::json(
        { { QStringLiteral("status"), QStringLiteral("ok") }, { QStringLiteral("notes"), notes } });
}

} // namespace

TEST_F(AssistTest, SearchFoldsCaseMarksAndAlefForms)
{
    AppModel &model = makeModel();
    // This record has one final and one interim segment, so a search can show that only the final
    // words are found.
    SessionRecord kafka
        = recordWith({ segment(Track::system, 0, 10, QStringLiteral("Tell me about Kafka")),
                       segment(Track::system, 20, 30, QStringLiteral("interimword"), false) });
    kafka.title = QStringLiteral("Backend role");
    SessionRecord arabic
        = recordWith({ segment(Track::system, 0, 10, QStringLiteral("أحمد يسأل")) });
    arabic.title = QStringLiteral("مقابلة");
    SessionRecord corrected
        = recordWith({ segment(Track::system, 0, 10, QStringLiteral("colour")) });
    // The correction is tied to the segment's identifier and replaces "colour" with "color", so
    // the old spelling must stop matching.
    corrected.transcript.correct(corrected.transcript.segments().first().id,
                                 QStringLiteral("color"));
    corrected.userNotes = QStringLiteral("café notes");
    // The expected lists below follow this order, because the comparison is between lists and a
    // changed order would fail.
    model.setRecords({ kafka, arabic, corrected });

    struct Row {
        std::string name;
        QString search;
        QList<QUuid> expected;
    };
    // The Arabic row searches with a plain alef while the record's text begins with an alef
    // carrying a hamza. The lone space is a search of its own, apart from the empty string, and
    // must not narrow the list.
    const std::vector<Row> rows {
        { "empty search keeps every record", QString(), { kafka.id, arabic.id, corrected.id } },
        { "a space matches every record",
          QStringLiteral(" "),
          { kafka.id, arabic.id, corrected.id } },
        { "upper case finds lower case", QStringLiteral("KAFKA"), { kafka.id } },
        { "without accents finds accented", QStringLiteral("cafe"), { corrected.id } },
        { "bare alef finds hamza alef", QStringLiteral("احمد"), { arabic.id } },
        { "corrected text only in its corrected form", QStringLiteral("colour"), {} },
        { "corrected text is found", QStringLiteral("color"), { corrected.id } },
        { "interim words are not searched", QStringLiteral("interimword"), {} },
    };
    for (const Row &row : rows) {
        model.setSearch(row.search);
        QList<QUuid> found;
        for (const SessionRecord &record : model.filteredRecords())
            found.append(record.id);
        EXPECT_EQ(found, row.expected) << row.name;
    }
}

TEST_F(AssistTest, NotesAreCheckedAgainstTheSentTranscript)
{
    AppModel &model = makeModel();
    const TranscriptSegment final = segment(Track::system, 0, 1000, QStringLiteral("Question"));
    const TranscriptSegment interim
        = segment(Track::microphone, 1000, 2000, QStringLiteral("Um"), false);
    // Both segments are in the record, but only the final one may be sent, so a citation of the
    // other points at something the backend never received.
    SessionRecord record = recordWith({ final, interim });
    model.setRecords({ record });

    // Notes citing a segment that is not final are refused.
    backend.queueReply("POST", QStringLiteral("/v1/notes"), notesCiting(interim.id));
    model.generateNotes(record);
    ASSERT_TRUE(settle([&] { return model.error().has_value(); }));
    EXPECT_FALSE(model.records().first().notes.has_value());
    // The session is registered with the backend even though the notes that came back were
    // refused.
    EXPECT_EQ(backend.registeredSessions().size(), 1);
    const QJsonObject body = backend.requestsTo("POST", QStringLiteral("/v1/notes")).first().json();
    // Comparing the whole array shows both that the final segment is sent in full and that the
    // interim one is left out.
    EXPECT_EQ(body.value(QStringLiteral("segments")).toArray(), QJsonArray { final.toJson() });

    // Notes resting on final segments land on the library's version of the
    // record, with the edits made meanwhile, and are stored.
    model.setError(std::nullopt);
    backend.queueReply("POST", QStringLiteral("/v1/notes"), notesCiting(final.id));
    model.generateNotes(record);
    // The edit starts from the same copy that was sent and is made before the test next waits, so
    // it is in the library when the reply is handled. Writing the reply onto the sent copy would
    // lose these user notes.
    SessionRecord edited = record;
    edited.userNotes = QStringLiteral("Edited meanwhile");
    model.updateRecord(edited);
    ASSERT_TRUE(settle([&] { return model.records().first().notes.has_value(); }));
    EXPECT_EQ(model.records().first().userNotes, QStringLiteral("Edited meanwhile"));
    EXPECT_EQ(model.records().first().notes->summary, QStringLiteral("Summary"));
    EXPECT_EQ(model.error(), std::nullopt);
    // The library shows the notes before the store has them, so the save needs a wait of its own.
    // The last of the two saves must be the one with notes.
    ASSERT_TRUE(settle([&] { return fixture->services.store->saved.size() == 2; }));
    EXPECT_TRUE(fixture->services.store->saved.back().notes.has_value());

    // Nothing is sent for the example record or a record without final text.
    const int asked = backend.count("POST", QStringLiteral("/v1/notes"));
    // The example is a copy of a record that was accepted a moment ago, so the flag is the only
    // thing that can stop it.
    SessionRecord example = record;
    example.isExample = true;
    model.generateNotes(example);
    model.generateNotes(recordWith({ interim }));
    // Nothing signals a request that was not made, so a fixed wait gives a wrong one time to reach
    // the backend.
    idle(50);
    EXPECT_EQ(backend.count("POST", QStringLiteral("/v1/notes")), asked);
}

TEST_F(AssistTest, ALateReplyForAnOlderTranscriptKeepsNewerNotes)
{
    AppModel &model = makeModel();
    const TranscriptSegment final = segment(Track::system, 0, 1000, QStringLiteral("Question"));
    const SessionRecord older = recordWith({ final });
    SessionRecord newer = older;
    // The correction moves the library's copy on from the transcript in the older record, though
    // both keep the same record identifier.
    newer.transcript.correct(final.id, QStringLiteral("Question?"));
    InterviewNotes kept;
    kept.summary = QStringLiteral("Newer");
    kept.points = { { QStringLiteral("Point"), { final.id }, {}, {} } };
    // The kept notes carry the corrected transcript's revision, which marks them as newer than a
    // reply quoting revision 1.
    kept.transcriptRevision = newer.transcript.revision();
    newer.notes = kept;
    model.setRecords({ newer });

    // The reply to a request sent before the correction lands last.
    backend.queueReply("POST", QStringLiteral("/v1/notes"), notesCiting(final.id));
    model.generateNotes(older);
    ASSERT_TRUE(settle([&] { return backend.count("POST", QStringLiteral("/v1/notes")) == 1; }));
    // The count rises when the request arrives, before the reply has been handled, so the test
    // waits longer to let the reply do its work.
    idle(100);
    EXPECT_EQ(model.records().first().notes->summary, QStringLiteral("Newer"));
    // An outdated reply is dropped quietly: the user sees no error, since the notes on show are
    // still the right ones.
    EXPECT_EQ(model.error(), std::nullopt);
}

TEST_F(AssistTest, DeletionLeavesTheLibraryAtOnceAndTellsTheBackend)
{
    AppModel &model = makeModel();
    // The record is both current and selected, so its deletion has to clear those two places as
    // well as the list.
    const SessionRecord running = recordWith({});
    const SessionRecord other = recordWith({});
    model.setRecords({ running, other });
    model.setCurrent(running);
    model.setSelectedRecord(running.id);

    model.setPhase(SessionPhase::listening);
    model.deleteRecord(running.id);
    // While the session is listening the deletion is refused outright, and both records stay in
    // the library.
    EXPECT_EQ(model.error(), QStringLiteral("Stop the active session before deleting it."));
    EXPECT_EQ(model.records().size(), 2);

    model.setPhase(SessionPhase::completed);
    // The local store is made to fail, which shows that the library entry goes and the backend is
    // told without waiting for the local deletion to succeed.
    fixture->services.stores.begin()->second->deleteFailure = QStringLiteral("disk full");
    model.deleteRecord(running.id);
    EXPECT_EQ(model.records().size(), 1);
    EXPECT_EQ(model.current(), std::nullopt);
    EXPECT_EQ(model.selectedRecord(), std::nullopt);
    ASSERT_TRUE(settle([&] { return backend.deletedSessions().size() == 1; }));
    EXPECT_EQ(backend.deletedSessions(), QStringList { uuidText(running.id) });
    // The store's failure is still reported to the user, although the record does not come back
    // into the list.
    EXPECT_EQ(model.error(), QStringLiteral("disk full"));
}

TEST_F(AssistTest, ExportsWriteWhatTheExporterGives)
{
    AppModel &model = makeModel();
    QTemporaryDir folder;
    auto owned = std::make_unique<ScriptedDialogs>();
    // The model takes ownership of the dialogs, so the test keeps a reference through which it can
    // change the answer before each export.
    ScriptedDialogs &dialogs = *owned;
    model.installFileDialogs(std::move(owned));

    SessionRecord record
        = recordWith({ segment(Track::system, 0, 1500, QStringLiteral("Hello there")),
                       segment(Track::microphone, 1500, 2600, QStringLiteral("Hi")) });
    record.userNotes = QStringLiteral("Follow up on Friday");
    // The expected text comes from the exporter itself, so this test covers the choice of format
    // and the writing of the file, not the wording of the markdown.
    const QByteArray markdown = Exporter::markdown(record).toUtf8();

    struct Row {
        std::string name;
        QString format;
        QByteArray expected;
    };
    const std::vector<Row> rows {
        { "markdown", QStringLiteral("md"), markdown },
        { "plain text is the same markdown", QStringLiteral("txt"), markdown },
        { "unknown format is markdown", QStringLiteral("doc"), markdown },
        { "subtitles", QStringLiteral("srt"), Exporter::srt(record.transcript).toUtf8() },
        { "json with sorted keys", QStringLiteral("json"),
          QJsonDocument(*record.toJson()).toJson(QJsonDocument::Indented) },
    };
    for (const Row &row : rows) {
        const QString path
            = folder.filePath(QString::fromStdString(row.name) + QStringLiteral(".out"));
        // Each row writes to a new path named after it, so the export goes through without
        // permission to replace a file.
        dialogs.location = SaveLocation { path, false };
        model.exportRecord(record, row.format);
        // The suggested name uses the first eight characters of the record's identifier and the
        // format as asked for. An unknown format such as "doc" keeps its own ending although the
        // content is markdown.
        EXPECT_EQ(dialogs.suggested.last(),
                  QStringLiteral("Tesrano-") + uuidText(record.id).left(8) + QLatin1Char('.')
                      + row.format)
            << row.name;
        EXPECT_EQ(contents(path), row.expected) << row.name;
        // The mask leaves only the read rights of group and others, and both must be off because
        // the file holds a private conversation.
        EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                  QFileDevice::Permissions())
            << row.name;
    }
    EXPECT_EQ(model.error(), std::nullopt);

    // A file already there is replaced only with the dialog's confirmation.
    const QString existing = folder.filePath(QStringLiteral("existing.md"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    // Closing flushes the text to disk, so the export meets a file that already has content.
    file.close();
    dialogs.location = SaveLocation { existing, false };
    model.exportRecord(record, QStringLiteral("md"));
    EXPECT_EQ(contents(existing), QByteArray("keep me"));
    EXPECT_TRUE(model.error().has_value());
    // The path is the same as before and only the confirmation differs, so the confirmation is
    // what lets the file be replaced.
    dialogs.location = SaveLocation { existing, true };
    model.exportRecord(record, QStringLiteral("md"));
    EXPECT_EQ(contents(existing), markdown);

    // A cancelled dialog writes nothing.
    const auto before = QDir(folder.path()).entryList(QDir::Files);
    // Comparing the folder's file names before and after shows that a cancelled export leaves no
    // new file, not even a partly written one.
    dialogs.location.reset();
    model.exportRecord(record, QStringLiteral("md"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), before);
}

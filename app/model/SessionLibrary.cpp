/*
 * Edits, finished notes and deletions first change the records the model publishes, and coroutines
 * then carry them to the store. Notes take two backend requests, one to register the session and
 * one to ask, and applyNotes checks the reply before it is kept. Typing goes through editRecord,
 * which holds back the latest copy until a pause ends or flushRecordEdits sends it on. The
 * coroutines are static and hold an owner guard instead of the library, so what they do to it
 * after a wait is skipped once it is gone.
 */
#include "SessionLibrary.h"

#include "AppModel.h"

#include "async/Clock.h"

#include "AnswerContext.h"
#include "RecordExport.h"

#include "UuidText.h"

#include <QJsonArray>

namespace {

QString sessionsPath()
{
    return QStringLiteral("/v1/sessions");
}

QString notesPath()
{
    return QStringLiteral("/v1/notes");
}

QJsonObject registration(const SessionRecord &record)
{
    return { { QStringLiteral("id"), uuidText(record.id) },
             { QStringLiteral("consent"), true },
             { QStringLiteral("consentVersion"), QStringLiteral("1") } };
}

// Carries final segments only, with the revision they belong to; applyNotes later compares that
// same revision with the notes already kept.
QJsonObject notesRequest(const SessionRecord &record)
{
    return { { QStringLiteral("sessionID"), uuidText(record.id) },
             { QStringLiteral("revision"), record.transcript.revision() },
             { QStringLiteral("segments"),
               AnswerContext::segmentsJson(record.transcript.finals()) } };
}

QString unreadableReply()
{
    return QStringLiteral("The backend's reply could not be read.");
}

// The reply of POST /v1/sessions: an object with a text "id".
bool isCreated(const QJsonValue &reply)
{
    return reply.isObject() && reply.toObject().value(QStringLiteral("id")).isString();
}

// The notes of a POST /v1/notes reply: absent when the reply holds none.
std::expected<std::optional<InterviewNotes>, QString> notesOf(const QJsonValue &reply)
{
    // toObject() gives an empty object for any other JSON type, so the isObject() test below is
    // what tells a wrong reply from an empty one.
    const QJsonObject object = reply.toObject();
    if (!reply.isObject() || !object.value(QStringLiteral("status")).isString())
        return std::unexpected(unreadableReply());
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    // A missing key and a JSON null both count as no notes, which is a valid reply and not an
    // error.
    if (notes.isUndefined() || notes.isNull())
        return std::optional<InterviewNotes>();
    if (!notes.isObject())
        return std::unexpected(unreadableReply());
    auto read = InterviewNotes::fromJson(notes.toObject());
    if (!read)
        return std::unexpected(read.error().message());
    return std::optional<InterviewNotes>(std::move(*read));
}

QString checkFailure(DomainError error)
{
    return QStringLiteral("The generated notes do not match the transcript (%1).")
        .arg(toString(error));
}

QByteArray deleteMethod()
{
    return QByteArrayLiteral("DELETE");
}

QByteArray postMethod()
{
    return QByteArrayLiteral("POST");
}

QString sessionPath(const QUuid &id)
{
    return QStringLiteral("/v1/sessions/") + uuidText(id);
}

// Long enough to gather a burst of typing into one write, short enough that
// a crash loses little.
constexpr double editPause = 0.4;

} // namespace

SessionLibrary::SessionLibrary(AppModel &model, OpenStore store)
    : m_model(model), m_store(std::move(store)), m_lifetime(*this)
{
}

SessionLibrary::~SessionLibrary()
{
    // Ends the guards before the members go, as coroutines still waiting would otherwise reach a
    // destroyed library.
    m_lifetime.end();
}

QList<SessionRecord> SessionLibrary::filteredRecords() const
{
    return m_search.filter(m_model.records(), m_model.search());
}

void SessionLibrary::generateNotes(SessionRecord record)
{
    // Without final segments there is nothing to summarise, and example records are never sent to
    // the backend.
    if (record.transcript.finals().isEmpty() || record.isExample)
        return;
    runNotes(m_lifetime.guard(), std::move(record));
}

QCoro::Task<> SessionLibrary::runNotes(OwnerGuard<SessionLibrary> owner, SessionRecord copy)
{
    using Reply = QCoro::Task<std::expected<BackendReply, QString>>;
    // The request is started inside the guard but awaited outside it, so the library is not held
    // during the wait. The optional stays empty when the owner is already gone, which ends the
    // coroutine.
    std::optional<Reply> registering;
    owner.with([&](SessionLibrary &self) {
        registering.emplace(
            self.m_model.auth().request(sessionsPath(), registration(copy), postMethod()));
    });
    if (!registering)
        co_return;
    const auto registered = co_await std::move(*registering);
    std::optional<Reply> asking;
    owner.with([&](SessionLibrary &self) {
        // The notes request goes out only after the backend confirmed the session with its id;
        // either failure sets the error and leaves `asking` empty.
        if (!registered || !isCreated(registered->value))
            self.m_model.setError(registered ? unreadableReply() : registered.error());
        else
            asking.emplace(
                self.m_model.auth().request(notesPath(), notesRequest(copy), postMethod()));
    });
    if (!asking)
        co_return;
    const auto replied = co_await std::move(*asking);
    owner.with([&](SessionLibrary &self) {
        self.applyNotes(copy, replied ? notesOf(replied->value) : std::unexpected(replied.error()));
    });
}

void SessionLibrary::applyNotes(const SessionRecord &sent,
                                const std::expected<std::optional<InterviewNotes>, QString> &notes)
{
    if (!notes) {
        m_model.setError(notes.error());
        return;
    }
    if (!*notes)
        return;
    // The library is read again because the record may have been edited or deleted while the
    // requests ran. A deleted record drops the notes silently. If the kept notes are for revision
    // 7, a reply for revision 5 is dropped too, while another reply for 7 replaces them.
    const QList<SessionRecord> records = m_model.records();
    const auto found
        = std::find_if(records.cbegin(), records.cend(),
                       [&](const SessionRecord &record) { return record.id == sent.id; });
    if (found == records.cend())
        return;
    // Two requests may race: notes already kept for a newer transcript stay.
    if (found->notes && found->notes->transcriptRevision > sent.transcript.revision())
        return;
    // Checked against the transcript that was sent, since the notes were made from that one and
    // the library's copy may have grown since.
    if (const auto valid = (*notes)->validate(sent.transcript); !valid) {
        m_model.setError(checkFailure(valid.error()));
        return;
    }
    // Starts from the library's entry and not from the sent copy, so a title or user notes changed
    // during the wait survive.
    SessionRecord updated = *found;
    updated.notes = **notes;
    updateRecord(std::move(updated));
}

void SessionLibrary::replaceInLibrary(const SessionRecord &record)
{
    QList<SessionRecord> records = m_model.records();
    for (SessionRecord &entry : records) {
        if (entry.id == record.id) {
            entry = record;
            // The list is moved away here, so the loop must end at once. An id that is not in the
            // library changes nothing.
            m_model.setRecords(std::move(records));
            break;
        }
    }
}

void SessionLibrary::updateRecord(SessionRecord record)
{
    // Needs the record whole, so it comes before the move into the coroutine. Example records
    // change on screen but are not written to the store.
    replaceInLibrary(record);
    if (!record.isExample)
        saveRecordLater(m_lifetime.guard(), std::move(record));
}

void SessionLibrary::editRecord(SessionRecord record)
{
    replaceInLibrary(record);
    if (record.isExample)
        return;
    // The id is copied first because the record is moved into the map before the id is used again.
    const QUuid id = record.id;
    const std::uint64_t edit = ++m_edits;
    // One entry per record, so a later edit replaces the waiting one. With edits 1 and 2 inside
    // one pause, the end of the first pause finds number 2 and does nothing; the end of the second
    // writes the record once.
    m_pendingEdits.insert_or_assign(id, std::pair { edit, std::move(record) });
    saveEditAfterPause(m_lifetime.guard(), id, edit);
}

void SessionLibrary::flushRecordEdits()
{
    // The map is emptied before the writes start, so pauses still running find no entry and do not
    // write the same edit again.
    auto pending = std::exchange(m_pendingEdits, {});
    // The store writes in the order it is given, so these land after every
    // earlier write of the same records.
    for (auto &[id, entry] : pending)
        saveRecordLater(m_lifetime.guard(), std::move(entry.second));
}

QCoro::Task<> SessionLibrary::saveEditAfterPause(OwnerGuard<SessionLibrary> owner, QUuid id,
                                                 std::uint64_t edit)
{
    std::optional<QCoro::Task<>> pause;
    owner.with([&](SessionLibrary &self) { pause.emplace(self.m_model.clock().sleep(editPause)); });
    if (!pause)
        co_return;
    co_await std::move(*pause);
    owner.with([&](SessionLibrary &self) {
        const auto found = self.m_pendingEdits.find(id);
        // Flushed already, or a later edit waits for its own pause.
        if (found == self.m_pendingEdits.end() || found->second.first != edit)
            return;
        // The record is moved out before erase() destroys the map's entry.
        SessionRecord record = std::move(found->second.second);
        self.m_pendingEdits.erase(found);
        saveRecordLater(owner, std::move(record));
    });
}

QCoro::Task<> SessionLibrary::saveRecordLater(OwnerGuard<SessionLibrary> owner,
                                              SessionRecord record)
{
    // The store is looked up when the write starts, and the local shared pointer keeps it alive
    // across the wait even if the account is closed meanwhile. With no store open the write is
    // skipped.
    const auto store
        = owner.with([](SessionLibrary &self) { return self.m_store(); }).value_or(nullptr);
    if (!store)
        co_return;
    auto saving = store->save(std::move(record));
    const auto saved = co_await std::move(saving);
    if (!saved)
        owner.with([&](SessionLibrary &self) { self.m_model.setError(saved.error()); });
}

void SessionLibrary::deleteRecord(QUuid id)
{
    if (const auto current = m_model.current(); current && current->id == id) {
        // Refused before anything has changed, so a running session keeps its record, its answer
        // and its place in the library.
        if (isActive(m_model.phase())) {
            m_model.setError(QStringLiteral("Stop the active session before deleting it."));
            return;
        }
        // The answer is cancelled while its session is still the current one.
        m_model.cancelAnswer();
        m_model.setCurrent(std::nullopt);
    }
    QList<SessionRecord> records = m_model.records();
    records.removeIf([&](const SessionRecord &record) { return record.id == id; });
    m_model.setRecords(std::move(records));
    if (m_model.selectedRecord() == id)
        m_model.setSelectedRecord(std::nullopt);
    deleteRecordLater(m_lifetime.guard(), id);
}

QCoro::Task<> SessionLibrary::deleteRecordLater(OwnerGuard<SessionLibrary> owner, QUuid id)
{
    const auto store
        = owner.with([](SessionLibrary &self) { return self.m_store(); }).value_or(nullptr);
    // Without an open store, or after a failed deletion in it, the coroutine still goes on to the
    // backend.
    if (store) {
        auto deleting = store->deleteRecord(id);
        const auto deleted = co_await std::move(deleting);
        if (!deleted)
            owner.with([&](SessionLibrary &self) { self.m_model.setError(deleted.error()); });
    }
    std::optional<QCoro::Task<std::expected<BackendReply, QString>>> request;
    owner.with([&](SessionLibrary &self) {
        // Asked only now, after the wait for the store, so a sign-out during it means that no
        // request is made.
        if (self.m_model.auth().signedIn())
            request.emplace(
                self.m_model.auth().request(sessionPath(id), std::nullopt, deleteMethod()));
    });
    if (request)
        co_await std::move(*request);
}

void SessionLibrary::exportRecord(const SessionRecord &record, const QString &format,
                                  FileDialogPort *dialogs)
{
    if (!dialogs)
        return;
    // The user is asked before the bytes are made, so a dismissed dialog costs no rendering. It
    // returns without an error.
    const std::optional<SaveLocation> location
        = dialogs->chooseSaveLocation(RecordExport::suggestedFileName(record, format));
    if (!location || location->path.isEmpty())
        return;
    const auto bytes = RecordExport::bytes(record, format);
    if (!bytes) {
        m_model.setError(bytes.error());
        return;
    }
    // Passes on whether the user agreed to replace an existing file, as the dialog reported it.
    if (const auto written
        = RecordExport::write(location->path, *bytes, location->replaceConfirmed);
        !written)
        m_model.setError(written.error());
}

/*
 * Saved session records are searched, changed, deleted and exported here, and notes are requested
 * for them from the backend. Notes take two requests in turn, one registering the session and one
 * sending its final segments, and the reply is checked before it reaches the record. Changes
 * appear in the in-memory list first and are written to the store by coroutines afterwards. Those
 * coroutines reach the model only through OwnerGuard::with(), because it may be destroyed while
 * they wait.
 */
#include "AppModel.h"

#include "AnswerContext.h"
#include "RecordExport.h"

#include "Exporter.h"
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

// Only final segments are sent, together with the transcript's revision, which applyNotes() later
// uses to tell older results from newer ones.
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
    // toObject() gives an empty object for a value of another type, so the line below still has to
    // test the reply itself.
    const QJsonObject object = reply.toObject();
    if (!reply.isObject() || !object.value(QStringLiteral("status")).isString())
        return std::unexpected(unreadableReply());
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    // Missing or null notes under a valid status are not an error: the caller gets an empty
    // optional and leaves the record unchanged.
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

} // namespace

QList<SessionRecord> AppModel::filteredRecords() const
{
    if (m_search.isEmpty())
        return m_records;
    // The query and each record's text go through the same searchKey(), so both sides are compared
    // in the same form.
    const QString query = Exporter::searchKey(m_search);
    QList<SessionRecord> kept;
    for (const SessionRecord &record : m_records) {
        QStringList finals;
        for (const TranscriptSegment &segment : record.transcript.finals())
            finals.append(segment.displayText());
        // The parts are joined with spaces so that the last word of one does not fuse with the
        // first word of the next.
        const QString text = record.title + QLatin1Char(' ') + record.userNotes + QLatin1Char(' ')
            + finals.join(QLatin1Char(' '));
        if (Exporter::searchKey(text).contains(query))
            kept.append(record);
    }
    return kept;
}

void AppModel::generateNotes(SessionRecord record)
{
    // Without final segments there is nothing to send, and examples are kept away from the
    // backend.
    if (record.transcript.finals().isEmpty() || record.isExample)
        return;
    runNotes(m_lifetime.guard(), std::move(record));
}

// The record is held by value, so the transcript that was sent is also the one the reply is
// validated against, even if the library's entry changes during the two requests.
QCoro::Task<> AppModel::runNotes(OwnerGuard<AppModel> owner, SessionRecord copy)
{
    using Reply = QCoro::Task<std::expected<BackendReply, QString>>;
    std::optional<Reply> registering;
    // The request is created inside with() but awaited outside it, so no access to the model is
    // held across the wait. If the model has gone, the optional stays empty and the coroutine
    // ends.
    owner.with([&](AppModel &self) {
        registering.emplace(self.m_auth->request(sessionsPath(), registration(copy), postMethod()));
    });
    if (!registering)
        co_return;
    const auto registered = co_await std::move(*registering);
    std::optional<Reply> asking;
    owner.with([&](AppModel &self) {
        // Two different failures end here: a request that failed shows its own error, and one that
        // succeeded without a text "id" shows the unreadable-reply message. In both cases "asking"
        // stays empty and no notes are requested.
        if (!registered || !isCreated(registered->value))
            self.setError(registered ? unreadableReply() : registered.error());
        else
            asking.emplace(self.m_auth->request(notesPath(), notesRequest(copy), postMethod()));
    });
    if (!asking)
        co_return;
    const auto replied = co_await std::move(*asking);
    owner.with([&](AppModel &self) {
        self.applyNotes(copy, replied ? notesOf(replied->value) : std::unexpected(replied.error()));
    });
}

void AppModel::applyNotes(const SessionRecord &sent,
                          const std::expected<std::optional<InterviewNotes>, QString> &notes)
{
    if (!notes) {
        setError(notes.error());
        return;
    }
    if (!*notes)
        return;
    const auto found
        = std::find_if(m_records.cbegin(), m_records.cend(),
                       [&](const SessionRecord &record) { return record.id == sent.id; });
    // The record may have been deleted while the backend was working, and its notes are then
    // dropped silently.
    if (found == m_records.cend())
        return;
    // Two requests may race: notes already kept for a newer transcript stay.
    if (found->notes && found->notes->transcriptRevision > sent.transcript.revision())
        return;
    // Validation uses the transcript that was sent, since the notes were generated from that one
    // and not from whatever the library holds now.
    if (const auto valid = (*notes)->validate(sent.transcript); !valid) {
        setError(checkFailure(valid.error()));
        return;
    }
    // Starting from the library's present entry keeps other changes made to the record during the
    // requests; only the notes are replaced.
    SessionRecord updated = *found;
    updated.notes = **notes;
    updateRecord(std::move(updated));
}

void AppModel::updateRecord(SessionRecord record)
{
    QList<SessionRecord> records = m_records;
    for (SessionRecord &entry : records) {
        if (entry.id == record.id) {
            entry = record;
            // The list is moved away here, so the loop must be left at once instead of advancing
            // over it.
            setRecords(std::move(records));
            break;
        }
    }
    // The save does not depend on a match in the list, but examples are never written to the
    // store.
    if (!record.isExample)
        saveRecordLater(m_lifetime.guard(), std::move(record));
}

QCoro::Task<> AppModel::saveRecordLater(OwnerGuard<AppModel> owner, SessionRecord record)
{
    // The shared pointer keeps the store alive through the wait, even if the model is destroyed
    // meanwhile.
    const auto store
        = owner.with([](AppModel &self) { return self.m_repository; }).value_or(nullptr);
    if (!store)
        co_return;
    auto saving = store->save(std::move(record));
    const auto saved = co_await std::move(saving);
    if (!saved)
        owner.with([&](AppModel &self) { self.setError(saved.error()); });
}

void AppModel::deleteRecord(QUuid id)
{
    if (m_current && m_current->id == id) {
        // An active session is refused before anything has been changed, so the library and the
        // selection stay intact.
        if (isActive(m_phase)) {
            setError(QStringLiteral("Stop the active session before deleting it."));
            return;
        }
        cancelAnswer();
        // With no current record left, persistCurrent() and appendToCurrent() have nothing to
        // write, so they cannot bring the deleted one back.
        setCurrent(std::nullopt);
    }
    QList<SessionRecord> records = m_records;
    records.removeIf([&](const SessionRecord &record) { return record.id == id; });
    setRecords(std::move(records));
    if (m_selectedRecord == id)
        setSelectedRecord(std::nullopt);
    deleteRecordLater(m_lifetime.guard(), id);
}

QCoro::Task<> AppModel::deleteRecordLater(OwnerGuard<AppModel> owner, QUuid id)
{
    const auto store
        = owner.with([](AppModel &self) { return self.m_repository; }).value_or(nullptr);
    if (store) {
        auto deleting = store->deleteRecord(id);
        const auto deleted = co_await std::move(deleting);
        // A failed local delete is reported, but the backend is still asked to delete its copy.
        if (!deleted)
            owner.with([&](AppModel &self) { self.setError(deleted.error()); });
    }
    std::optional<QCoro::Task<std::expected<BackendReply, QString>>> request;
    owner.with([&](AppModel &self) {
        // Sign-in is tested after the local delete has finished, so the account state at that
        // moment decides whether a request goes out.
        if (self.m_auth->signedIn())
            request.emplace(self.m_auth->request(sessionPath(id), std::nullopt, deleteMethod()));
    });
    if (request)
        co_await std::move(*request);
}

void AppModel::installFileDialogs(std::unique_ptr<FileDialogPort> dialogs)
{
    m_fileDialogs = std::move(dialogs);
}

void AppModel::exportRecord(const SessionRecord &record, const QString &format)
{
    if (!m_fileDialogs)
        return;
    const std::optional<SaveLocation> location
        = m_fileDialogs->chooseSaveLocation(RecordExport::suggestedFileName(record, format));
    // A cancelled dialog ends the export silently, before the record is turned into bytes.
    if (!location || location->path.isEmpty())
        return;
    const auto bytes = RecordExport::bytes(record, format);
    if (!bytes) {
        setError(bytes.error());
        return;
    }
    // The user's consent to replace an existing file travels with the path, so write() knows
    // whether overwriting was confirmed.
    if (const auto written
        = RecordExport::write(location->path, *bytes, location->replaceConfirmed);
        !written)
        setError(written.error());
}

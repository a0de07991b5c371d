#pragma once

#include "FileDialogPort.h"
#include "SessionStorePort.h"

#include "InterviewNotes.h"
#include "SessionLibrarySearch.h"
#include "SessionRecord.h"

#include "async/OwnerLifetime.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class AppModel;

// The library of finished sessions: search, notes, edits, deletion and
// export. The records themselves are the model's published state; this
// engine keeps the store in step with them.
class SessionLibrary {
public:
    // The store of the account in view, absent while none is open.
    using OpenStore = std::function<std::shared_ptr<SessionStorePort>()>;

    SessionLibrary(AppModel &model, OpenStore store);
    SessionLibrary(const SessionLibrary &) = delete;
    SessionLibrary &operator=(const SessionLibrary &) = delete;
    ~SessionLibrary();

    QList<SessionRecord> filteredRecords() const;
    void generateNotes(SessionRecord record);
    void updateRecord(SessionRecord record);
    void editRecord(SessionRecord record);
    void flushRecordEdits();
    void deleteRecord(QUuid id);
    // Asks `dialogs` where to write; nothing happens without them.
    void exportRecord(const SessionRecord &record, const QString &format, FileDialogPort *dialogs);

private:
    // The library's entry of the same id, replaced where there is one.
    void replaceInLibrary(const SessionRecord &record);
    static QCoro::Task<> runNotes(OwnerGuard<SessionLibrary> owner, SessionRecord copy);
    void applyNotes(const SessionRecord &sent,
                    const std::expected<std::optional<InterviewNotes>, QString> &notes);
    static QCoro::Task<> saveRecordLater(OwnerGuard<SessionLibrary> owner, SessionRecord record);
    static QCoro::Task<> deleteRecordLater(OwnerGuard<SessionLibrary> owner, QUuid id);
    static QCoro::Task<> saveEditAfterPause(OwnerGuard<SessionLibrary> owner, QUuid id,
                                            std::uint64_t edit);

    AppModel &m_model;
    OpenStore m_store;
    // Filled as records are read, so a reading stays const to callers.
    mutable SessionLibrarySearch m_search;
    // Edited records waiting for the pause, with the number of their edit.
    std::map<QUuid, std::pair<std::uint64_t, SessionRecord>> m_pendingEdits;
    std::uint64_t m_edits = 0;
    OwnerLifetime<SessionLibrary> m_lifetime;
};

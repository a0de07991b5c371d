// The journal of a running record: a journal opens to exactly the segments
// appended to it; one with a byte changed, cut short, or made up yields no
// segment that was not appended there, in its place, and never breaks the
// reader.

#include "FuzzInput.h"

#include "store/SessionJournal.h"

#include "SessionRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString owner = QStringLiteral("local-device");

// Gives the same key at each call, so the journals opened later in a run can read what the first
// one wrote.
ContentKey key()
{
    return *ContentKey::fromBytes(QByteArray(ContentKey::size, char(0x5a)));
}

// Memory-backed where there is one: every append syncs to the disk.
QString scratchFolder()
{
    const QString shm = QStringLiteral("/dev/shm");
    return QDir(shm).exists() ? shm : QDir::tempPath();
}

// A short write counts as a failure, so a half-written file is not taken for the prepared one.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares the fields the harness sets plus the random id, which alone tells apart segments with
// equal texts.
bool sameSegment(const TranscriptSegment &a, const TranscriptSegment &b)
{
    return a.id == b.id && a.text == b.text && a.startMS == b.startMS && a.endMS == b.endMS
        && a.track == b.track && a.revision == b.revision;
}

// Every segment read is one that was appended, and they come in the order
// of the appends.
bool onlyAppended(const QList<JournalSegment> &read, const QList<TranscriptSegment> &appended)
{
    // Walks both lists once, skipping appended segments that were not read. With A, B, C appended,
    // reading A, C passes; C, A fails, and so does A, A, because a matched segment is passed over
    // for good.
    qsizetype next = 0;
    for (const JournalSegment &entry : read) {
        while (next < appended.size() && !sameSegment(appended.at(next), entry.segment))
            ++next;
        if (next == appended.size())
            return false;
        ++next;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzSteering input(fuzzBytes(data, size));
    const int count = input.byte() % 8;
    const std::uint8_t position = input.byte();
    // Never zero, so the XOR further down really changes a byte.
    const std::uint8_t flip = input.byte() | 1;
    const std::uint8_t cut = input.byte();
    const QString text = QString::fromUtf8(input.rest());

    // The folder is removed when this returns. A finding aborts without running destructors, so
    // its files stay behind for a look.
    QTemporaryDir folder(scratchFolder() + QStringLiteral("/tesrano-fuzz-journal-XXXXXX"));
    if (!folder.isValid())
        fuzzFinding("no scratch folder");
    SessionJournal journal(owner, folder.path(), key());

    // A made-up journal opens to nothing.
    const QUuid madeUp = QUuid::createUuid();
    if (!writeFile(folder.filePath(SessionJournal::fileName(madeUp)), fuzzBytes(data, size)))
        fuzzFinding("the made-up journal could not be written");
    const auto invented = journal.read(madeUp);
    // A refused read is fine, and so is one that skips entries; only a header or a segment would
    // be a finding.
    if (invented && (invented->header || !invented->segments.isEmpty()))
        fuzzFinding("a made-up journal opened");

    SessionRecord record(QStringLiteral("Call"), QStringLiteral("live"),
                         QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC));
    QList<TranscriptSegment> appended;
    for (int index = 0; index < count; ++index) {
        TranscriptSegment segment;
        segment.track = index % 2 ? Track::microphone : Track::system;
        segment.startMS = index * 1000;
        segment.endMS = segment.startMS + 900;
        segment.revision = 1;
        // Cuts the text into overlapping slices: 10 characters for 3 segments give 4 each, from 0,
        // 3 and 6. The division by count is reached only when count is at least 1.
        segment.text = text.mid(index * text.size() / count, text.size() / count + 1);
        // The record differs at each append, so the journal is not handed the same one twice.
        record.duration = index + 1;
        if (!journal.append(record, segment))
            fuzzFinding("an append failed");
        appended.append(segment);
    }
    const auto whole = journal.read(record.id);
    if (!whole || whole->skipped != 0 || whole->segments.size() != appended.size()
        || !onlyAppended(whole->segments, appended) || (count > 0 && !whole->header))
        fuzzFinding("a journal did not open to what was appended");
    // With nothing appended there may be no bytes in the file, and the index into them below would
    // be out of range.
    if (count == 0)
        return 0;

    const QString path = folder.filePath(SessionJournal::fileName(record.id));
    const QByteArray bytes = readFile(path);
    QByteArray flipped = bytes;
    flipped[qsizetype(position * flipped.size() / 256)] ^= char(flip);
    if (!writeFile(path, flipped))
        fuzzFinding("the changed journal could not be written");
    // A new object, so the result has to come from the changed file and not from anything the
    // writing journal still holds.
    SessionJournal changedReader(owner, folder.path(), key());
    const auto changed = changedReader.read(record.id);
    // A refusal passes. Otherwise the reader must report a skipped entry and have lost something:
    // 3 appends read whole give 3 segments and a header, 4 in all, so at most 3 may remain.
    if (changed
        && (changed->skipped == 0
            || changed->segments.size() + (changed->header ? 1 : 0) > appended.size()
            || !onlyAppended(changed->segments, appended)))
        fuzzFinding("a journal with a changed byte opened whole or to other segments");

    // Smaller than the whole size, as cut is at most 255; it can be 0, which leaves an empty file.
    const qsizetype kept = cut * bytes.size() / 256;
    if (!writeFile(path, bytes.first(kept)))
        fuzzFinding("the cut journal could not be written");
    SessionJournal cutReader(owner, folder.path(), key());
    const auto shortened = cutReader.read(record.id);
    // Stricter than for a changed byte: a cut journal must still open, even when empty. One cut
    // can damage one entry at most, so more than one skipped is a finding.
    if (!shortened || shortened->skipped > 1 || !onlyAppended(shortened->segments, appended)
        || shortened->segments.size() > appended.size())
        fuzzFinding("a journal cut short did not open to a part of what was appended");
    return 0;
}

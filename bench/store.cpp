// What sealing costs on top of the plain work: saving a two-hour record
// (7,200 final segments) and listing 500 records, each next to the same JSON
// written and read as plain files through the same atomic, owner-only writes.
// Goal: sealing adds at most 25 % to the plain cost.
//
// The keyring is not involved: the content key is only read when the store is
// opened, so the sealed store is measured on a key of its own.

#include "store/ContentKey.h"
#include "store/SealedStore.h"
#include "store/StoreFolder.h"

#include "SessionRecord.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

const QString owner = QStringLiteral("https://api.tesrano.com:bench-user");
const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

SessionRecord recordWith(int segments, const QDateTime &startedAt)
{
    QList<TranscriptSegment> list;
    list.reserve(segments);
    for (int index = 0; index < segments; ++index) {
        TranscriptSegment segment;
        segment.track = index % 2 == 0 ? Track::microphone : Track::system;
        segment.startMS = qint64(index) * 1000;
        segment.endMS = segment.startMS + 950;
        segment.revision = 3;
        segment.text = QStringLiteral("So in my last role I led the migration of our billing "
                                      "service, segment %1.")
                           .arg(index);
        segment.sequenceStart = quint64(index) * 10;
        segment.sequenceEnd = segment.sequenceStart + 9;
        list.append(segment);
    }
    SessionRecord record(QStringLiteral("Two-hour interview"), QStringLiteral("live"), startedAt);
    record.transcript = Transcript(list, segments);
    record.duration = segments;
    return record;
}

ContentKey benchKey()
{
    return ContentKey::fromBytes(QByteArray(ContentKey::size, '\x5a')).value();
}

QString pathIn(const QTemporaryDir &folder, const SessionRecord &record)
{
    return folder.path() + u'/' + SealedStore::recordFileName(record.id);
}

void saveSealed(benchmark::State &state)
{
    QTemporaryDir folder;
    SealedStore store(owner, folder.path(), benchKey());
    const SessionRecord record = recordWith(7200, now);
    for (auto _ : state) {
        if (!store.save(record))
            state.SkipWithError("save failed");
    }
}

void savePlain(benchmark::State &state)
{
    QTemporaryDir folder;
    const SessionRecord record = recordWith(7200, now);
    const QString path = pathIn(folder, record);
    for (auto _ : state) {
        const QByteArray json
            = QJsonDocument(record.toJson().value()).toJson(QJsonDocument::Compact);
        if (!StoreFolder::writeAtomically(path, json))
            state.SkipWithError("write failed");
    }
}

// 500 records of 120 segments each: a library of many short sessions.
constexpr int libraryRecords = 500;
constexpr int libraryRecordSegments = 120;

void listSealed(benchmark::State &state)
{
    QTemporaryDir folder;
    SealedStore store(owner, folder.path(), benchKey());
    for (int index = 0; index < libraryRecords; ++index) {
        if (!store.save(recordWith(libraryRecordSegments, now.addSecs(-60 * index)))) {
            state.SkipWithError("save failed");
            return;
        }
    }
    for (auto _ : state) {
        const auto listing = store.list(now, 30);
        if (!listing || listing->records.size() != libraryRecords)
            state.SkipWithError("list failed");
        benchmark::DoNotOptimize(listing);
    }
}

void listPlain(benchmark::State &state)
{
    QTemporaryDir folder;
    for (int index = 0; index < libraryRecords; ++index) {
        const SessionRecord record = recordWith(libraryRecordSegments, now.addSecs(-60 * index));
        if (!StoreFolder::writeAtomically(
                pathIn(folder, record),
                QJsonDocument(record.toJson().value()).toJson(QJsonDocument::Compact))) {
            state.SkipWithError("write failed");
            return;
        }
    }
    for (auto _ : state) {
        QList<SessionRecord> records;
        const QStringList names = StoreFolder::entries(folder.path()).value();
        for (const QString &name : names) {
            const auto bytes = StoreFolder::read(folder.path() + u'/' + name);
            auto record = SessionRecord::fromJson(QJsonDocument::fromJson(*bytes).object());
            if (record)
                records.append(std::move(*record));
        }
        std::ranges::stable_sort(records, [](const SessionRecord &a, const SessionRecord &b) {
            return a.startedAt > b.startedAt;
        });
        if (records.size() != libraryRecords)
            state.SkipWithError("list failed");
        benchmark::DoNotOptimize(records);
    }
}

// Medians of several runs, since the machine's other work moves single runs
// by more than the difference looked for.
BENCHMARK(saveSealed)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(savePlain)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(listSealed)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(listPlain)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps each benchmark's median time per iteration so the ratios can be
// printed.
void printRatio(const MedianReporter &reporter, const std::string &sealed, const std::string &plain)
{
    const auto *s = reporter.median(sealed);
    const auto *p = reporter.median(plain);
    if (!s || !p || p->GetAdjustedRealTime() <= 0)
        return;
    const double ratio = s->GetAdjustedRealTime() / p->GetAdjustedRealTime();
    std::printf("%s / %s = %.3f (sealing adds %+.1f %%; goal at most +25 %%)\n", sealed.c_str(),
                plain.c_str(), ratio, (ratio - 1.0) * 100.0);
}

} // namespace

int main(int argc, char **argv)
{
    MedianReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    printRatio(reporter, "saveSealed", "savePlain");
    printRatio(reporter, "listSealed", "listPlain");
    return 0;
}

// A session that never stops, for the crash test: it saves a record, then
// appends final segments to its journal one by one, with a full save every
// ten and the record's details kept (a new title "Crash test <n>") between
// them, and writes the id of each segment whose append has returned, and
// "details <n>" for each details entry that returned, to standard output,
// one line each, until it is killed.
//
// Arguments: data folder, keyring service, owner, record id.

#include "store/Keychain.h"
#include "store/SessionRepository.h"

#include "UuidText.h"

#include <QCoreApplication>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int maximumSegments = 5000;

TranscriptSegment segmentAt(int index)
{
    TranscriptSegment segment;
    segment.track = index % 2 == 0 ? Track::microphone : Track::system;
    segment.startMS = qint64(index) * 1000;
    segment.endMS = segment.startMS + 900;
    segment.text = QStringLiteral("Words said at second %1.").arg(index);
    segment.sequenceStart = quint64(index) * 10;
    segment.sequenceEnd = segment.sequenceStart + 9;
    return segment;
}

// One write per line: a pipe never splits a write this short, so every line
// the parent reads is whole.
bool report(const QByteArray &text)
{
    const QByteArray line = text + '\n';
    return ::write(STDOUT_FILENO, line.constData(), size_t(line.size())) == line.size();
}

QCoro::Task<int> runSession(QString root, QString service, QString owner, QUuid id)
{
    auto opening = SessionRepository::open(owner, Keychain(service), root);
    auto opened = co_await opening;
    if (!opened) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(opened.error().description));
        co_return 2;
    }
    SessionRepository &repository = *opened;
    SessionRecord record(QStringLiteral("Crash test"), QStringLiteral("live"),
                         QDateTime::currentDateTimeUtc());
    record.id = id;
    record.interrupted = true;
    auto starting = repository.save(record);
    if (!co_await starting)
        co_return 3;
    for (int index = 0; index < maximumSegments; ++index) {
        const TranscriptSegment segment = segmentAt(index);
        if (!record.transcript.merge(segment))
            co_return 4;
        record.duration = index;
        auto appending = repository.appendSegment(record, segment);
        const auto appended = co_await appending;
        if (!appended) {
            std::fprintf(stderr, "append failed: %s\n", qPrintable(appended.error().description));
            co_return 5;
        }
        if (!report(uuidText(segment.id).toLatin1()))
            co_return 6;
        if (index % 10 == 4 || index % 10 == 7) {
            record.title = QStringLiteral("Crash test %1").arg(index);
            record.duration = index + 0.5;
            auto keeping = repository.appendDetails(record);
            const auto kept = co_await keeping;
            if (!kept) {
                std::fprintf(stderr, "details failed: %s\n", qPrintable(kept.error().description));
                co_return 8;
            }
            if (!report("details " + QByteArray::number(index)))
                co_return 9;
        }
        if (index % 10 == 9) {
            auto saving = repository.save(record);
            if (!co_await saving)
                co_return 7;
        }
    }
    co_return 0;
}

QCoro::Task<> runAndQuit(QStringList arguments)
{
    const auto id = uuidFromText(arguments.value(4));
    if (arguments.size() != 5 || !id) {
        std::fprintf(stderr, "usage: journal-writer folder service owner record-id\n");
        QCoreApplication::exit(1);
        co_return;
    }
    auto running = runSession(arguments.at(1), arguments.at(2), arguments.at(3), *id);
    QCoreApplication::exit(co_await running);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTimer::singleShot(0, [] { runAndQuit(QCoreApplication::arguments()); });
    return application.exec();
}

// One keystroke in the Library's search with 500 records of two-hour
// interviews, through the real page, next to the same filter over the search
// keys alone: the page reuses its cards by id, so it must add little to the
// filter (goal: ratio <= 2).

#include "ModelFixture.h"

#include "window/LibraryPage.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int recordCount = 500;
// One remark every ten seconds for two hours.
constexpr int segmentsPerRecord = 720;

SessionRecord interview(int number)
{
    SessionRecord record(QStringLiteral("Session %1 with the platform team").arg(number),
                         QStringLiteral("live"), QDateTime::currentDateTimeUtc());
    record.duration = 7200;
    QList<TranscriptSegment> segments;
    segments.reserve(segmentsPerRecord);
    for (int i = 0; i < segmentsPerRecord; ++i) {
        TranscriptSegment segment;
        segment.track = i % 2 ? Track::microphone : Track::system;
        segment.startMS = i * 10000;
        segment.endMS = segment.startMS + 9000;
        segment.text = QStringLiteral("a remark of the interview, number %1, about queues and "
                                      "retries as it was heard")
                           .arg(i);
        segments.append(segment);
    }
    record.transcript = Transcript(segments, 1);
    return record;
}

struct Library {
    Library()
    {
        QList<SessionRecord> records;
        for (int i = 0; i < recordCount; ++i)
            records.append(interview(i));
        model->setRecords(records);
        model->setSearch(QStringLiteral("sessio"));
    }
    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel(true);
};

Library &library()
{
    static Library shared;
    return shared;
}

// The next keystroke of someone typing "session" and taking the last letter
// back, over and over: every record matches both texts.
QString nextSearch(const QString &search)
{
    return search.endsWith(QLatin1Char('n')) ? QStringLiteral("sessio") : QStringLiteral("session");
}

void filterAlone(benchmark::State &state)
{
    Library &shared = library();
    QString search = shared.model->search();
    for (auto _ : state) {
        search = nextSearch(search);
        shared.model->setSearch(search);
        QList<SessionRecord> listed = shared.model->filteredRecords();
        benchmark::DoNotOptimize(listed);
    }
}

void keystrokeThroughThePage(benchmark::State &state)
{
    Library &shared = library();
    LibraryPage page(*shared.model);
    page.resize(786, 900);
    page.show();
    QCoreApplication::processEvents();
    auto *field = page.findChild<QLineEdit *>(QStringLiteral("library.search"));
    for (auto _ : state) {
        if (field->text().endsWith(QLatin1Char('n')))
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClick(field, Qt::Key_N);
        QCoreApplication::processEvents();
    }
    if (page.cards().size() != recordCount || shared.model->search() != field->text())
        state.SkipWithError("the keystrokes did not reach the model and the page");
}

BENCHMARK(filterAlone)->Iterations(10)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(keystrokeThroughThePage)->Iterations(10)->Repetitions(3)->Unit(benchmark::kMillisecond);

int printRatio(const MedianReporter &reporter)
{
    const auto *alone = reporter.median("filterAlone");
    const auto *page = reporter.median("keystrokeThroughThePage");
    if (!alone || !page)
        return 0;
    const double ratio = page->GetAdjustedRealTime() / alone->GetAdjustedRealTime();
    std::printf("\nsearch keystroke over %d two-hour records: filter alone %.1f ms, through "
                "the page %.1f ms; ratio %.2f (goal <= 2)\n",
                recordCount, alone->GetAdjustedRealTime(), page->GetAdjustedRealTime(), ratio);
    return ratio <= 2.0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MedianReporter reporter;
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    return printRatio(reporter);
}

// One keystroke in the Library's search with 500 records of two-hour
// interviews, typed into the search field of the Library page in the real
// main window (its scrolling page area included), next to the search as
// it once was (every record's whole text folded again on each keystroke),
// interleaved round by round so that both meet the same load. Goal: a
// keystroke through the page takes at most 50 ms of the main thread's time.

#include "ModelFixture.h"

#include "window/LibraryCard.h"
#include "window/LibraryPage.h"
#include "window/MainView.h"

#include "Exporter.h"
#include "support/LoadAverage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int recordCount = 500;
// One remark every ten seconds for two hours.
constexpr int segmentsPerRecord = 720;
constexpr int rounds = 5;
constexpr double goalMS = 50;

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

struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;

    static double median(std::vector<double> values)
    {
        std::ranges::sort(values);
        return values.empty() ? 0 : values[values.size() / 2];
    }
    double worst(const std::vector<double> &values) const
    {
        return values.empty() ? 0 : std::ranges::max(values);
    }
};

double threadCPUms()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

template<typename Step> void timed(Times &times, Step step)
{
    QElapsedTimer wall;
    const double cpu = threadCPUms();
    wall.start();
    step();
    times.wall.push_back(double(wall.nsecsElapsed()) / 1e6);
    times.cpu.push_back(threadCPUms() - cpu);
}

// The search as it was: the whole text of every record joined and folded on
// each keystroke.
qsizetype foldEveryRecord(const QList<SessionRecord> &records, const QString &search)
{
    const QString query = Exporter::searchKey(search);
    qsizetype kept = 0;
    for (const SessionRecord &record : records) {
        QStringList finals;
        for (const TranscriptSegment &segment : record.transcript.finals())
            finals.append(segment.displayText());
        const QString text = record.title + QLatin1Char(' ') + record.userNotes + QLatin1Char(' ')
            + finals.join(QLatin1Char(' '));
        kept += Exporter::searchKey(text).contains(query) ? 1 : 0;
    }
    return kept;
}

// A word typed and its last letter taken back, over and over.
struct Typing {
    const char *name;
    QString word;
    Qt::Key last;
    // Cards listed after the whole word and after the word less its last letter.
    int whole;
    int less;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel(true);
    QList<SessionRecord> records;
    for (int i = 0; i < recordCount; ++i)
        records.append(interview(i));

    model->setTutorialVisible(false);
    MainView view(*model);
    view.resize(1120, 690);
    view.show();
    model->setPage(QStringLiteral("sessions"));
    QCoreApplication::processEvents();
    QElapsedTimer loading;
    loading.start();
    model->setRecords(records);
    QCoreApplication::processEvents();
    const double loadMS = double(loading.nsecsElapsed()) / 1e6;
    auto &page = *view.findChild<LibraryPage *>(QStringLiteral("window.page.sessions"));
    auto *field = page.findChild<QLineEdit *>(QStringLiteral("library.search"));

    const std::vector<Typing> typings {
        // Found in every title at once.
        { "every title", QStringLiteral("session"), Qt::Key_N, recordCount, recordCount },
        // Found nowhere: every record's text read to its end.
        { "nowhere", QStringLiteral("kafka"), Qt::Key_A, 0, 0 },
        // The last letter hides every card and taking it back shows them again.
        { "all, then none", QStringLiteral("heardz"), Qt::Key_Z, 0, recordCount },
    };
    std::vector<Times> throughPage(typings.size());
    Times folding;
    bool listed = true;
    for (int round = 0; round < rounds; ++round) {
        timed(folding, [&] { foldEveryRecord(records, QStringLiteral("session")); });
        for (std::size_t t = 0; t < typings.size(); ++t) {
            const Typing &typing = typings[t];
            field->setFocus();
            field->clear();
            QTest::keyClicks(field, typing.word.chopped(1));
            QCoreApplication::processEvents();
            for (int i = 0; i < 3; ++i) {
                timed(throughPage[t], [&] {
                    QTest::keyClick(field, typing.last);
                    QCoreApplication::processEvents();
                });
                listed = listed && int(page.listedCount()) == typing.whole;
                timed(throughPage[t], [&] {
                    QTest::keyClick(field, Qt::Key_Backspace);
                    QCoreApplication::processEvents();
                });
                listed = listed && int(page.listedCount()) == typing.less;
            }
        }
    }
    if (!listed || model->search() != field->text()) {
        std::fprintf(stderr, "the keystrokes did not reach the model and the page\n");
        return 1;
    }

    std::printf("%d records of %d remarks, load average %s\n", recordCount, segmentsPerRecord,
                qPrintable(loadAverage()));
    std::printf("records loaded into the page: %.0f ms; cards made: %lld for %d records\n", loadMS,
                static_cast<long long>(page.findChildren<LibraryCard *>().size()), recordCount);
    std::printf("reference, every record folded per keystroke: median %.1f ms (%.1f ms CPU)\n",
                Times::median(folding.wall), Times::median(folding.cpu));
    double worstMedian = 0;
    for (std::size_t t = 0; t < typings.size(); ++t) {
        const Times &times = throughPage[t];
        const double cpu = Times::median(times.cpu);
        worstMedian = std::max(worstMedian, cpu);
        std::printf("keystroke through the page, %-14s median %.2f ms (%.2f ms CPU), worst %.2f "
                    "ms; %.3f of the reference\n",
                    typings[t].name, Times::median(times.wall), cpu, times.worst(times.wall),
                    cpu / Times::median(folding.cpu));
    }
    std::printf("slowest median keystroke through the page: %.2f ms of the main thread (goal <= "
                "%.0f ms)\n",
                worstMedian, goalMS);
    return worstMedian <= goalMS ? 0 : 1;
}

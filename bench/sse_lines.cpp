// Throughput of the server-sent event line reader on an answer stream, next
// to a bare memchr split of the same bytes, the bound no line reader beats.

#include "backend/SseLineReader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// An answer stream as the backend writes it: one "data: " line per delta
// event, a blank line after each, a comment now and then, and the final
// "completed" event; about 1 MB in all.
QByteArray answerStream()
{
    const QByteArray requestID = "0B6E2D4A-8C1F-4E3B-9A7D-5F2C1E8B4D60";
    const QList<QByteArray> words
        = QByteArray("Start with the situation in one sentence, then say what you did yourself and "
                     "finish with the "
                     "result and what you learned; \\u0627\\u0628\\u062f\\u0623 name the numbers "
                     "that changed.")
              .split(' ');
    QByteArray stream;
    int event = 0;
    while (stream.size() < 1'000'000) {
        if (event % 50 == 0)
            stream += ": keep-alive\n\n";
        stream += R"(data: {"type":"delta","requestID":")" + requestID + R"(","text":" )"
            + words.at(event % words.size()) + "\"}\n\n";
        ++event;
    }
    stream += R"(data: {"type":"completed","requestID":")" + requestID + "\"}\n\n";
    return stream;
}

const QByteArray &stream()
{
    static const QByteArray bytes = answerStream();
    return bytes;
}

void memchrLineSplit(benchmark::State &state)
{
    const QByteArray &bytes = stream();
    for (auto _ : state) {
        qsizetype lines = 0;
        const char *at = bytes.constData();
        const char *end = at + bytes.size();
        while (const void *found = std::memchr(at, '\n', size_t(end - at))) {
            at = static_cast<const char *>(found) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The reader fed as the network delivers: packets of `range(0)` bytes, every
// line checked for its "data: " field.
void sseLineReader(benchmark::State &state)
{
    const QByteArray &bytes = stream();
    const qsizetype packet = state.range(0);
    QList<QByteArray> packets;
    for (qsizetype at = 0; at < bytes.size(); at += packet)
        packets.append(bytes.mid(at, packet));
    for (auto _ : state) {
        SseLineReader reader(1'000'000);
        qsizetype dataLines = 0;
        for (const QByteArray &part : packets) {
            reader.append(part);
            while (const auto line = reader.next()) {
                if (!*line)
                    break;
                dataLines += (*line)->startsWith("data: ");
            }
        }
        reader.finish();
        benchmark::DoNotOptimize(dataLines);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(memchrLineSplit);
BENCHMARK(sseLineReader)->Arg(1460)->Arg(16 * 1024)->Arg(1 << 20);

BENCHMARK_MAIN();

#pragma once

#include <QProcess>
#include <QString>

// A null sink that nobody reads at a short latency renders up to two seconds
// ahead, so a stream that starts on it reaches the sink's monitor, and any
// recording of it, only when that stretch has passed (measured here: 1.4 s),
// and a player waits as long for its last samples to play. A sound card's
// sink starts a new stream at once. A reader of the sink's monitor at a
// short latency keeps a null sink as prompt.
class PromptSink {
public:
    explicit PromptSink(const QString &sink);
    ~PromptSink();
    PromptSink(const PromptSink &) = delete;
    PromptSink &operator=(const PromptSink &) = delete;

private:
    QProcess m_reader;
};

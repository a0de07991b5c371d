#pragma once

#include <QString>
#include <QStringList>

// How far into an answer a delta is, and what a delta costs there, in
// milliseconds of the main thread's CPU.
struct DeltaCost {
    // Medians where each delta is timed alone, means where only a stretch
    // of deltas is.
    double startMs = 0;
    double endMs = 0;
    double startMeanMs = 0;
    double endMeanMs = 0;
    // Over every delta of the answer.
    double allMs = 0;
    int repainted = 0;
    int measured = 0;
};

// The deltas timed as the start of an answer and as its end: a stretch
// after the first lines, and the last stretch but the very last deltas.
inline constexpr int startFrom = 20;
inline constexpr int stretch = 200;
inline constexpr int endBefore = 20;

// A suggested answer as the backend writes one: headings, bullets, numbered
// steps, paragraphs with inline markup and a code block, about 6,000
// characters.
inline QString answerText()
{
    const QString section
        = QStringLiteral("## Situation %1\n"
                         "The **team** had two weeks to ship the *release*, and the old billing "
                         "service could not take the load we expected.\n"
                         "- I split the work into `small` pieces\n"
                         "- Each piece had an owner and a test\n"
                         "1. Measure first\n"
                         "2. Then fix what matters\n"
                         "```\nrun --all\ncompare before after\n```\n"
                         "In the end we shipped on time and the on-call load fell by half, which "
                         "mattered most to the people who carried the pager.\n\n");
    QString text;
    for (int i = 0; text.size() < 6000; ++i)
        text += section.arg(i, 2, 10, QLatin1Char('0'));
    return text;
}

// An answer that is one long paragraph, about 3,000 characters: what a
// delta costs must not grow with the paragraph it grows.
inline QString paragraphText()
{
    const QString sentence = QStringLiteral(
        "The team had two weeks to ship the release, so I measured where the time went, "
        "split the work into pieces that each had an owner and a test, and kept the old "
        "billing service running beside the new one until the numbers agreed. ");
    QString text;
    while (text.size() < 3000)
        text += sentence;
    return text.trimmed();
}

// `text` as the backend streams it: a word at a time, each after the first
// with the space before it.
inline QStringList deltasOf(const QString &text)
{
    QStringList deltas;
    for (const QString &word : text.split(QLatin1Char(' ')))
        deltas.append(deltas.isEmpty() ? word : QLatin1Char(' ') + word);
    return deltas;
}

inline QStringList answerDeltas()
{
    return deltasOf(answerText());
}

/*
 * Renders a session record as Markdown or SRT, and reduces text to a key for searching. Both
 * renderings walk the transcript's final segments in the order it returns them and use each
 * segment's display text. The search key is built in passes that depend on their order: decompose
 * and fold case, drop marks, compose again, then even out the Arabic letters.
 */
#include "Exporter.h"

#include <QStringList>

namespace {

// Tatweel is a modifier letter, not a non-spacing mark, so the category filter in searchKey leaves
// it for this test to catch.
bool isArabicMarkOrTatweel(QChar c)
{
    return (c >= QChar(0x064B) && c <= QChar(0x065F)) || c == QChar(0x0640);
}

bool isAlefWithHamzaOrMadda(QChar c)
{
    return c == QChar(0x0623) || c == QChar(0x0625) || c == QChar(0x0622);
}

} // namespace

QString Exporter::markdown(const SessionRecord &record)
{
    QString text = QStringLiteral("# ") + record.title + QStringLiteral("\n\n");
    if (record.isExample)
        text += QStringLiteral("EXAMPLE \u2014 synthetic fixture\n\n");
    text += record.notes ? record.notes->summary : QStringLiteral("No generated notes.");
    text += QStringLiteral("\n\n## Your notes\n\n") + record.userNotes
        + QStringLiteral("\n\n## Transcript\n\n");

    QStringList lines;
    for (const TranscriptSegment &segment : record.transcript.finals()) {
        const QString speaker = segment.track == Track::microphone ? QStringLiteral("You")
                                                                   : QStringLiteral("Remote audio");
        // Integer division drops the milliseconds: a segment starting at 14999 is labelled
        // "[14s]".
        lines.append(u'[' + QString::number(segment.startMS / 1000) + QStringLiteral("s] **")
                     + speaker + QStringLiteral("**: ") + segment.displayText());
    }
    return text + lines.join(QStringLiteral("\n\n"));
}

// Each unit is divided out and all but the hours are reduced by a remainder: 3723004 ms gives
// "01:02:03,004". The widths are minimums, so 100 hours prints three digits.
QString Exporter::srtTime(qint64 ms)
{
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", static_cast<long long>(ms / 3600000),
                             static_cast<long long>(ms / 60000 % 60),
                             static_cast<long long>(ms / 1000 % 60),
                             static_cast<long long>(ms % 1000));
}

QString Exporter::srt(const Transcript &transcript)
{
    QStringList cues;
    int number = 0;
    for (const TranscriptSegment &segment : transcript.finals()) {
        QString text = segment.displayText();
        // "-->" would end the cue's timing line early in some players.
        text.replace(QStringLiteral("-->"), QStringLiteral("\u2192"));
        // The cue ends with a newline of its own and the join adds another, which makes the blank
        // line that separates SRT cues. Numbering starts at 1.
        cues.append(QString::number(++number) + u'\n' + srtTime(segment.startMS)
                    + QStringLiteral(" --> ") + srtTime(segment.endMS) + u'\n' + text + u'\n');
    }
    return cues.join(u'\n');
}

// Both sides of a comparison must go through this function, since the key is not the text as
// shown. "Café" is split into "Cafe" plus U+0301, folded to "cafe" plus the mark, and ends as
// "cafe".
QString Exporter::searchKey(const QString &text)
{
    // Full case folding: Qt folds one character to one, so upper-casing first
    // turns "ß" into "SS" and "ﬁ" into "FI" before folding. Accents are then
    // dropped as the marks of the canonical decomposition, and what is left
    // is composed again.
    const QString decomposed = text.normalized(QString::NormalizationForm_D)
                                   .toUpper()
                                   .toCaseFolded()
                                   .normalized(QString::NormalizationForm_D);
    QString unmarked;
    unmarked.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        // A character beyond U+FFFF must be classified from both halves together, as a lone
        // surrogate has a category of its own and would hide a mark. An unpaired half is kept as
        // it is.
        const bool pair = decomposed[i].isHighSurrogate() && i + 1 < decomposed.size()
            && decomposed[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1])
                                   : decomposed[i].unicode();
        if (QChar::category(code) != QChar::Mark_NonSpacing)
            unmarked.append(QStringView(decomposed).sliced(i, pair ? 2 : 1));
        // Steps over the low half; the loop's own increment covers the first unit.
        i += pair ? 1 : 0;
    }
    const QString folded = unmarked.normalized(QString::NormalizationForm_C);

    QString key;
    key.reserve(folded.size());
    for (QChar c : folded) {
        if (isArabicMarkOrTatweel(c))
            continue;
        key.append(isAlefWithHamzaOrMadda(c) ? QChar(0x0627) : c);
    }
    return key;
}

#pragma once

#include "AnswerBlock.h"

#include <QList>
#include <QString>

// Cuts an answer text, finished or still streaming in, into display blocks:
// one pass over the lines. An unclosed code fence is accepted: its lines so
// far become a code block.
namespace AnswerDocument {

QList<AnswerBlock> blocks(const QString &text);

// The blocks of a text that grows at its end, as a streaming answer does.
// Blocks that ended before the last line start with no block open cannot
// change while the text only grows, so each text is parsed from there on:
// a delta costs the open block's lines, not the whole answer. A text that
// changed before that point is parsed whole.
class Growing {
public:
    QList<AnswerBlock> blocks(const QString &text);
    // How many of the blocks last returned are those returned before, kept
    // without parsing their lines again.
    qsizetype kept() const { return m_kept; }

private:
    QString m_text;
    // A line start of m_text with no block open, and the blocks before it.
    qsizetype m_resume = 0;
    qsizetype m_settled = 0;
    QList<AnswerBlock> m_blocks;
    qsizetype m_kept = 0;
};

} // namespace AnswerDocument

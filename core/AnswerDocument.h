#pragma once

#include "AnswerBlock.h"

#include <QList>
#include <QString>

// Cuts an answer text, finished or still streaming in, into display blocks.
// The whole text is parsed again on every redraw, so this is one pass over
// the lines with no state kept between calls. An unclosed code fence is
// accepted: its lines so far become a code block.
namespace AnswerDocument {

QList<AnswerBlock> blocks(const QString &text);

}

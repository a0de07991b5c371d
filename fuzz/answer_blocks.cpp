// The answer text as the backend streams it, cut into display blocks: the
// whole text and a prefix of it, parsed whole and as the panel parses it
// mid-stream, going on from the prefix; both ways give the same blocks.

#include "FuzzInput.h"

#include "AnswerDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzSteering input(fuzzBytes(data, size));
    const std::uint8_t cut = input.byte();
    const QString text = QString::fromUtf8(input.rest());
    const QString prefix = text.first(text.size() * cut / 256);
    AnswerDocument::Growing growing;
    if (growing.blocks(prefix) != AnswerDocument::blocks(prefix)
        || growing.blocks(text) != AnswerDocument::blocks(text))
        fuzzFinding("a growing answer parsed into other blocks than the whole text");
    return 0;
}

// The answer text as the backend streams it, cut into display blocks: the
// whole text and a prefix of it, as the panel parses it mid-stream.

#include "FuzzInput.h"

#include "AnswerDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzSteering input(fuzzBytes(data, size));
    const std::uint8_t cut = input.byte();
    const QString text = QString::fromUtf8(input.rest());
    (void)AnswerDocument::blocks(text);
    (void)AnswerDocument::blocks(text.first(text.size() * cut / 256));
    return 0;
}

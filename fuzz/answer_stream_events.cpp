// One line of either answer stream, read by the manual and the automatic
// decoders, both as it came and as the payload of a data line.

#include "FuzzInput.h"

#include "backend/AnswerStreamEvent.h"

namespace {

const QUuid requestID = QUuid::fromString(QStringLiteral("0B6E2D4A-8C1F-4E3B-9A7D-5F2C1E8B4D60"));

void decode(const QByteArray &line)
{
    const QString id = requestID.toString(QUuid::WithoutBraces).toUpper();
    const auto step = AnswerStreamEvent::manualStep(line, id);
    if (step && step->kind != AnswerStreamEvent::ManualStep::Kind::ignore
        && !line.startsWith("data: "))
        fuzzFinding("a line that is not a data line was taken as an event");
    const auto event = AnswerStreamEvent::automaticEvent(line, requestID);
    if (event && *event && (*event)->requestID != requestID)
        fuzzFinding("an event of another request was taken");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray line = fuzzBytes(data, size);
    decode(line);
    decode("data: " + line);
    return 0;
}

// One server message of the live speech socket: whatever the reader accepts,
// its transcript segment writes out and reads back unchanged.

#include "FuzzInput.h"

#include "JsonObjectReader.h"
#include "backend/GatewayEvent.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto event = GatewayEvent::fromJson(fuzzBytes(data, size));
    if (!event || !event->segment)
        return 0;
    const QByteArray written = QJsonDocument(event->segment->toJson()).toJson();
    const auto object = JsonObjectReader::parse(written);
    if (!object)
        fuzzFinding("a written segment does not parse");
    const auto reread = TranscriptSegment::fromJson(*object);
    if (!reread || *reread != *event->segment)
        fuzzFinding("a segment changed on its way through JSON");
    return 0;
}

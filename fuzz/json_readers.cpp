// The core's JSON readers, as the store and the backend feed them: whatever
// a reader accepts must write out and read back to the same JSON.

#include "FuzzInput.h"

#include "AudioFrame.h"
#include "CandidateProfile.h"
#include "GroundedItem.h"
#include "InterviewNotes.h"
#include "JsonObjectReader.h"
#include "SessionRecord.h"
#include "Transcript.h"
#include "TranscriptSegment.h"

#include <QJsonDocument>

namespace {

std::expected<QJsonObject, JsonError> written(const QJsonObject &json)
{
    return json;
}
std::expected<QJsonObject, JsonError> written(std::expected<QJsonObject, JsonError> json)
{
    return json;
}

// Reads, writes, serialises, reads again and writes again: both writings
// must be the same JSON.
template<typename T> void roundTrip(const QJsonObject &object)
{
    const auto first = T::fromJson(object);
    if (!first)
        return;
    const auto json = written(first->toJson());
    // A value a reader accepted but the writer refuses would be lost on the
    // next save.
    if (!json)
        fuzzFinding("an accepted value cannot be written");
    const auto reread
        = JsonObjectReader::parse(QJsonDocument(*json).toJson(QJsonDocument::Compact));
    if (!reread)
        fuzzFinding("written JSON does not parse");
    const auto second = T::fromJson(*reread);
    if (!second)
        fuzzFinding("written JSON is refused by its reader");
    const auto again = written(second->toJson());
    if (!again || *again != *json)
        fuzzFinding("JSON changed on its way through the file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto object = JsonObjectReader::parse(fuzzBytes(data, size));
    if (!object)
        return 0;
    roundTrip<SessionRecord>(*object);
    roundTrip<Transcript>(*object);
    roundTrip<TranscriptSegment>(*object);
    roundTrip<InterviewNotes>(*object);
    roundTrip<GroundedItem>(*object);
    roundTrip<CandidateProfile>(*object);
    roundTrip<AudioFrame>(*object);
    return 0;
}

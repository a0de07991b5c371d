/*
 * Decodes a JSON object into an AutomaticAnswer: the reader takes the four fields, then its finish
 * step yields the answer or an error.
 */
#include "backend/AutomaticAnswer.h"

#include "JsonObjectReader.h"

std::expected<AutomaticAnswer, JsonError> AutomaticAnswer::fromJson(const QJsonObject &object)
{
    JsonObjectReader in(object);
    AutomaticAnswer answer {
        .decision = in.string(QStringLiteral("decision")),
        .question = in.string(QStringLiteral("question")),
        .answer = in.string(QStringLiteral("answer")),
        .sourceIDs = in.uuidList(QStringLiteral("sourceIDs")),
    };
    return in.finish(std::move(answer));
}

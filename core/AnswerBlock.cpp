/*
 * Turns block kinds into text names and back; reading compares against what toString writes, so
 * each name is spelled once.
 */
#include "AnswerBlock.h"

QString toString(AnswerBlock::Kind kind)
{
    switch (kind) {
    case AnswerBlock::Kind::paragraph:
        return QStringLiteral("paragraph");
    case AnswerBlock::Kind::heading:
        return QStringLiteral("heading");
    case AnswerBlock::Kind::bullet:
        return QStringLiteral("bullet");
    case AnswerBlock::Kind::numbered:
        return QStringLiteral("numbered");
    case AnswerBlock::Kind::code:
        return QStringLiteral("code");
    }
    Q_UNREACHABLE();
}

std::optional<AnswerBlock::Kind> answerBlockKindFromString(const QString &text)
{
    // A kind left out of the array could be written but not read back; unknown text gives nullopt.
    for (AnswerBlock::Kind kind : allAnswerBlockKinds) {
        if (toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

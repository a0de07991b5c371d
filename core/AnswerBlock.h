#pragma once

#include <QString>

#include <array>
#include <optional>

// One display block of an answer text, without its Markdown marker.
struct AnswerBlock {
    enum class Kind { paragraph, heading, bullet, numbered, code };

    AnswerBlock(Kind kind, QString text) : kind(kind), text(std::move(text)) { }
    static AnswerBlock numberedItem(QString number, QString text)
    {
        AnswerBlock block(Kind::numbered, std::move(text));
        block.number = std::move(number);
        return block;
    }

    Kind kind;
    QString text;
    // A numbered item's number exactly as written, so "٣" stays "٣" and "07"
    // stays "07"; empty for every other kind.
    QString number;

    bool operator==(const AnswerBlock &) const = default;
};

inline constexpr std::array<AnswerBlock::Kind, 5> allAnswerBlockKinds {
    AnswerBlock::Kind::paragraph, AnswerBlock::Kind::heading, AnswerBlock::Kind::bullet,
    AnswerBlock::Kind::numbered,  AnswerBlock::Kind::code,
};

QString toString(AnswerBlock::Kind kind);
std::optional<AnswerBlock::Kind> answerBlockKindFromString(const QString &text);

#pragma once

#include <QString>

#include <variant>

// One display block of an answer text. A numbered item keeps its number
// exactly as written, so "٣" stays "٣" and "07" stays "07".
struct AnswerBlock {
    struct Paragraph {
        bool operator==(const Paragraph &) const = default;
    };
    struct Heading {
        bool operator==(const Heading &) const = default;
    };
    struct Bullet {
        bool operator==(const Bullet &) const = default;
    };
    struct Numbered {
        QString number;
        bool operator==(const Numbered &) const = default;
    };
    struct Code {
        bool operator==(const Code &) const = default;
    };
    using Kind = std::variant<Paragraph, Heading, Bullet, Numbered, Code>;

    AnswerBlock(Kind kind, QString text) : kind(std::move(kind)), text(std::move(text)) { }

    Kind kind;
    QString text;

    bool operator==(const AnswerBlock &) const = default;
};

QString toString(const AnswerBlock::Kind &kind);

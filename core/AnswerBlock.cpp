#include "AnswerBlock.h"

QString toString(const AnswerBlock::Kind &kind)
{
    struct Name {
        QString operator()(const AnswerBlock::Paragraph &) const
        {
            return QStringLiteral("paragraph");
        }
        QString operator()(const AnswerBlock::Heading &) const { return QStringLiteral("heading"); }
        QString operator()(const AnswerBlock::Bullet &) const { return QStringLiteral("bullet"); }
        QString operator()(const AnswerBlock::Numbered &item) const
        {
            return QStringLiteral("numbered(%1)").arg(item.number);
        }
        QString operator()(const AnswerBlock::Code &) const { return QStringLiteral("code"); }
    };
    return std::visit(Name {}, kind);
}

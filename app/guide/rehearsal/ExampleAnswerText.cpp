/*
 * Cuts an answer into paragraphs and passes each through InlineMarkup, first parsed, then written
 * out as rich text.
 */
#include "guide/rehearsal/ExampleAnswerText.h"

#include "overlay/answer/InlineMarkup.h"

namespace ExampleAnswerText {

QStringList paragraphs(const QString &answer)
{
    return answer.split(QStringLiteral("\n\n"), Qt::KeepEmptyParts);
}

QString html(const QString &paragraph)
{
    return InlineMarkup::html(InlineMarkup::parse(paragraph));
}

} // namespace ExampleAnswerText

#pragma once

#include <QString>
#include <QStringList>

// How the example answer page reads the answer streamed so far.
namespace ExampleAnswerText {

// The answer cut at every blank line, empty pieces kept: an answer not yet
// begun is one empty paragraph.
QStringList paragraphs(const QString &answer);

// One paragraph as rich text for a label: **bold** and the other inline
// markup of answers, line breaks kept, every character of the text escaped.
// A marker not yet closed shows as written.
QString html(const QString &paragraph);

} // namespace ExampleAnswerText

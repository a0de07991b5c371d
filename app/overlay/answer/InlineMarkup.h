#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// How one run of an answer's inline text is drawn.
struct InlineStyle {
    bool emphasis = false;
    bool strong = false;
    bool code = false;
    bool strikethrough = false;
    // Set only for http and https targets; every other link stays text.
    QUrl link {};

    bool operator==(const InlineStyle &) const = default;
};

struct InlineRun {
    QString text;
    InlineStyle style {};

    bool operator==(const InlineRun &) const = default;
};

// The inline markup of one answer block: emphasis (*a*, _a_), strong (**a**,
// __a__), code spans (`a`), strikethrough (~~a~~) and links ([a](url)).
// Block syntax ("# ", "> ", "1. ") is not read and stays as written, and so
// does any marker left unclosed. Never fails: unreadable markup is text.
namespace InlineMarkup {

QList<InlineRun> parse(const QString &text);

// The runs as rich text for a label. Every character of the answer is
// escaped; the only tags are the ones built here, so markup in the answer
// (an <img>, a <script>) shows as the text it is.
QString html(const QList<InlineRun> &runs);

// Whether a link in an answer may be handed to the desktop: http and https
// with a host, nothing else.
bool isOpenable(const QUrl &url);

} // namespace InlineMarkup

/*
 * Counts and cuts text at the grapheme boundaries Qt finds, so a cut never splits a surrogate
 * pair.
 */
#include "Graphemes.h"

#include <QTextBoundaryFinder>

qsizetype Graphemes::count(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// For "abcde" with 1 leading and 2 trailing, begin is 1 and end is 3, giving "bc". Running out of
// boundaries yields -1, which ends the loop and gives an empty string.
QString Graphemes::sliced(const QString &text, int leading, int trailing)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype begin = 0;
    for (int i = 0; i < leading && begin != -1; ++i)
        begin = finder.toNextBoundary();
    finder.toEnd();
    qsizetype end = text.size();
    for (int i = 0; i < trailing && end != -1; ++i)
        end = finder.toPreviousBoundary();
    if (begin == -1 || end == -1 || end <= begin)
        return QString();
    return text.sliced(begin, end - begin);
}

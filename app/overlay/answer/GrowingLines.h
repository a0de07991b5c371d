#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <memory>
#include <vector>

class QPainter;

// The lines of a paragraph that grows at its end, laid out as a text
// document lays out one block with a fixed gap under each line. Text added
// at the end leaves every line above the last as it was, so only the last
// line and what was added are laid out again: a growing paragraph costs a
// line's layout a delta, not the whole paragraph's.
//
// It covers left-to-right text alone: in a paragraph with right-to-left
// text, how a line reads depends on the lines around it.
class GrowingLines {
public:
    // Whether `text` is read left to right throughout, in one paragraph:
    // the text these lines take.
    static bool takes(QStringView text);

    // Lays out `text`, in `formats`, afresh at `width`.
    void start(const QString &text, const QList<QTextLayout::FormatRange> &formats,
               const QFont &font, const QTextOption &option, int width, int lineGap);
    // Adds `text` at the end, in `format`.
    void append(const QString &text, const QTextCharFormat &format);
    void clear();

    bool isActive() const { return !m_laid.empty(); }
    int width() const { return m_width; }
    // Whether every line fits its width: a word wider than the width is
    // broken where the document breaks it, which these lines do not follow.
    bool fits() const { return m_fits; }
    int height() const { return m_height; }
    int lastLineTop() const;
    void draw(QPainter &painter, const QRectF &clip) const;

private:
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        // Its first lines that are drawn: the last of a layout that was
        // the end is laid out again with the text that followed it.
        int lines;
    };

    void layOutEnd();

    QString m_text;
    QList<QTextLayout::FormatRange> m_formats;
    QFont m_font;
    QTextOption m_option;
    int m_width = 0;
    int m_lineGap = 0;
    // Where the last layout's text starts, and its first line's top.
    qsizetype m_endStart = 0;
    int m_endTop = 0;
    int m_height = 0;
    bool m_fits = true;
    std::vector<Laid> m_laid;
};

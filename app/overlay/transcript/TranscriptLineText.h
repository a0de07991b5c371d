#pragma once

#include <QLabel>
#include <QTextLayout>

// A transcript line's selectable, word-wrapped text. A label reshapes its
// text on every paint and twice on every measure, and the live list repaints
// every line in view each time it scrolls to a new one; this keeps the line
// shaped for its width, measures and paints that, and leaves a selection or
// the keyboard's cursor to the label.
class TranscriptLineText : public QLabel {
    Q_OBJECT

public:
    explicit TranscriptLineText(QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void shape(int width) const;

    mutable QTextLayout m_shaped;
    mutable qreal m_shapedHeight = 0;
    // What m_shaped was shaped from.
    mutable QString m_text;
    mutable QFont m_font;
    mutable Qt::Alignment m_alignment;
    mutable int m_width = -1;
};

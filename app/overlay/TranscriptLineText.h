#pragma once

#include <QLabel>
#include <QTextLayout>

// A transcript line's selectable, word-wrapped text. A label reshapes its
// text on every paint, and the live list repaints every line in view each
// time it scrolls to a new one; this keeps the line shaped for its width and
// paints that, leaving a selection or the keyboard's cursor to the label.
class TranscriptLineText : public QLabel {
    Q_OBJECT

public:
    explicit TranscriptLineText(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void shape(int width);

    QTextLayout m_shaped;
    // What m_shaped was shaped from.
    QString m_text;
    QFont m_font;
    Qt::Alignment m_alignment;
    int m_width = -1;
};

#pragma once

#include <QLabel>
#include <QPixmap>

// A one-line plain-text label that draws its text once and copies it from
// then on, until its text, size or look changes. It lies over the question
// field, where each blink of the field's caret repaints the part of it under
// the caret: a copy instead of laying the text out again each time.
class PlaceholderLabel : public QLabel {
    Q_OBJECT

public:
    explicit PlaceholderLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Draws the text as the label draws it, onto a see-through pixmap.
    QPixmap drawn() const;

    QPixmap m_drawn;
    QString m_drawnText;
    Qt::Alignment m_drawnAlignment;
};

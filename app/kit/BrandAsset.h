#pragma once

#include <QWidget>

// The brand mark, alone or as the wordmark.
// - Alone: the symbol in whatever size it is given, hidden from screen
//   readers (the button around it carries the label).
// - Wordmark: a row, vertically centred, of the symbol in 27 x 27 and, 7 px
//   after it, "Tesrano" in 23 px semibold with -0.8 px letter spacing; the
//   row is centred in the widget and read out as the one name "Tesrano". In a
//   right-to-left layout the mark stands to the right of the name.
// Both take the foreground colour of their surroundings.
class BrandAsset : public QWidget {
    Q_OBJECT

public:
    explicit BrandAsset(bool wordmark = false, QWidget *parent = nullptr);

    bool wordmark() const { return m_wordmark; }

    // The wordmark row's font and its natural size.
    static QFont nameFont(const QFont &base);
    static QSize wordmarkSize(const QFont &base);
    // Paints the wordmark row centred in `rect`.
    static void paintWordmark(QPainter &painter, const QRectF &rect, const QColor &color,
                              Qt::LayoutDirection direction, const QFont &base);

    QSize sizeHint() const override;

    static constexpr int markSide = 27;
    static constexpr int markSpacing = 7;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_wordmark;
};

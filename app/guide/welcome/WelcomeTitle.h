#pragma once

#include <QWidget>

// The welcome screen's title: one centred line in a large semibold face,
// filled with a gradient from white on the leading side to white at 63 %
// on the trailing side. In a narrow column it shrinks, down to 0.65 of its
// size; when even that does not fit, it wraps rather than being cut.
class WelcomeTitle : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeTitle(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The face it is drawn in at its current width.
    QFont fittedFont() const;
    bool wraps() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int fullSize = 34;
    static constexpr double leastScale = 0.65;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont fontFor(int width) const;
    QRect textBox(const QFont &font, int width) const;

    QString m_text;
};

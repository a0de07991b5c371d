#pragma once

#include <QWidget>

// The wordmark of page headers: the wordmark row centred in a 164 x 36 box
// (132 x 29 when compact) and, only when not compact, 5 px below it the
// tagline "AI INTERVIEW ASSISTANT" (8 px semibold, 1.4 px letter spacing, in
// `secondary`). Aligned to the leading edge; read out as the one name
// "Tesrano".
class Brand : public QWidget {
    Q_OBJECT

public:
    explicit Brand(bool compact = false, QWidget *parent = nullptr);

    bool compact() const { return m_compact; }
    QSize wordmarkBox() const;
    // Where the tagline is drawn; empty when compact.
    QRect taglineRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int spacing = 5;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont taglineFont() const;

    bool m_compact;
};

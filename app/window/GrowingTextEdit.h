#pragma once

#include <QPlainTextEdit>

// A borderless plain-text editor without scrolling of its own: it grows
// downward to show every line, never below `minimumTextHeight`. Edits by the
// user are reported; text set by showText() is not, and it keeps the cursor
// when the text is what is shown already.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    GrowingTextEdit(int pixelSize, int minimumTextHeight, QWidget *parent = nullptr);

    void showText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void edited(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    int m_minimumTextHeight;
    bool m_showing = false;
};

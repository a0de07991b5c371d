#pragma once

#include <QWidget>

#include <vector>

// The live transcript's lines, top to bottom, placed by the list itself at
// its own width. A layout would also measure every line at the width of its
// size hint, shaping a changed line's text a second time, and would place
// every line again for a line that changed in place; here a line is measured
// at the list's width only, and the list places the lines again only when
// one of them changed height or the lines themselves changed.
class TranscriptList : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;

    explicit TranscriptList(QWidget *parent = nullptr);

    // The lines in order; hidden ones take no room. A line new to the list
    // becomes its child and shows unless it was hidden on purpose.
    void setLines(std::vector<QWidget *> lines);
    // Measures the lines again and places the ones that moved or changed height.
    void place();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::vector<QWidget *> m_lines;
    // The list's height for the width it last placed its lines at.
    int m_placedWidth = -1;
    int m_placedHeight = 0;
};

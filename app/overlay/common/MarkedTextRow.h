#pragma once

#include <QWidget>

#include <map>

// A row of text with an optional marker at its leading edge (an answer
// block's bullet, a transcript line's speaker), the text filling the rest of
// the width, with an optional gap above. It places its two children itself
// and remembers its height for the last widths asked, so laying out a long
// answer or transcript again costs nothing for the rows that did not change.
class MarkedTextRow : public QWidget {
    Q_OBJECT

public:
    MarkedTextRow(QWidget *marker, QWidget *text, int markerSpacing = 10,
                  QWidget *parent = nullptr);

    QWidget *marker() const { return m_marker; }
    QWidget *text() const { return m_text; }
    void setTopGap(int gap);
    // Call after the marker's or the text's content changed.
    void contentChanged();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QSize markerSize() const;
    int textWidth(int width) const;
    void place();

    QWidget *m_marker;
    QWidget *m_text;
    int m_markerSpacing;
    int m_topGap = 0;
    // Height by width: layouts ask for their hint's width and the real one.
    mutable std::map<int, int> m_heights;
};

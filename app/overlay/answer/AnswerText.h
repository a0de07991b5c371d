#pragma once

#include "overlay/answer/GrowingLines.h"
#include "overlay/answer/InlineMarkup.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <map>

// The text of one answer block, kept laid out: its document changes only
// when the block's runs do, and a block that grew at its end takes the new
// text in place, without building the rest again; it is laid out again only
// for a new content or width, and answers every height query from that
// layout. While it grows with nothing selected, and no pointer or keyboard
// on it, its lines are drawn from GrowingLines, which lays out only the last
// line and what was added; the document is laid out only once something
// asks of it. The text is selectable with the mouse and the keyboard and copied
// with the copy key or from the context menu; a link opens only when clicked,
// and only for http and https.
class AnswerText : public QWidget {
    Q_OBJECT

public:
    explicit AnswerText(QWidget *parent = nullptr);

    void showRuns(const QList<InlineRun> &runs, const QFont &font);
    QString text() const;
    QString selectedText() const;
    const QTextDocument *document() const { return m_document; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    // Also reached from the Edit menu, which calls these on the focused widget.
    void copy() const;
    void selectAll();

Q_SIGNALS:
    void linkActivated(const QString &link);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Whether `runs` are the runs shown with more text at their end.
    bool extendsShown(const QList<InlineRun> &runs) const;
    void append(const QList<InlineRun> &runs);
    void rebuild(const QList<InlineRun> &runs);
    // Whether the row, as it stands, may be drawn from its lines with
    // `text` in them.
    bool mayLayOutByLine(QStringView text) const;
    // Lets the document take edits without laying them out: its lines are
    // what is drawn and measured meanwhile.
    void leaveDocumentUnlaid();
    void layOutLines(const QList<InlineRun> &runs);
    void keepLinesIfTheyFit();
    // Whether the lines are what a paint draws and a height query measures.
    bool drawsLines() const;
    QTextCharFormat format(const InlineStyle &style) const;
    void applyAlignment();
    // Lays the text out at `width` unless it is laid out there already.
    void layOutAt(int width) const;
    // The row's text changed below `changedFrom`, in pixels from its top.
    void contentChanged(int changedFrom);
    // The top of the last line as laid out at the row's width; 0 when it is
    // not laid out there.
    int lastLineTop() const;
    int positionAt(const QPointF &point) const;
    void select(const QTextCursor &cursor);
    void offerSelection() const;

    QTextDocument *m_document;
    QList<InlineRun> m_runs;
    QTextCursor m_cursor;
    GrowingLines m_lines;
    // Whether a word of the text is wider than the row: its lines are then
    // the document's alone.
    bool m_overflows = false;
    QString m_pressedLink;
    // Height by width: a layout may ask at its hint's width and the real one.
    mutable std::map<int, int> m_heights;
};

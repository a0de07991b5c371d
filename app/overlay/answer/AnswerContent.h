#pragma once

#include "AnswerBlock.h"
#include "AnswerDocument.h"

#include <QWidget>

#include <vector>

class AnswerText;
class MarkedTextRow;
class CodePanel;
class QVBoxLayout;
class ThemedLabel;

// One answer text drawn as a column of blocks: paragraphs, headings, bullet
// and numbered items with their markers, and code panels. Rows are keyed by
// their index: when the text grows, a row whose block is unchanged is not
// touched, and a changed row keeps its widgets while its shape stays, so a
// streaming answer re-renders only its last block. The rows before the last
// sit in a column of their own, placed by its own height alone, so a change
// of the last row lays out that row and nothing above it. All text is
// selectable; a link opens only when clicked, and only for http and https.
class AnswerContent : public QWidget {
    Q_OBJECT

public:
    explicit AnswerContent(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    QWidget *row(int index) const;
    // The text part of a row: its AnswerText, or the CodePanel.
    QWidget *rowText(int index) const;
    // Holds every row but the last.
    QWidget *settledRows() const { return m_settled; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row {
        AnswerBlock block;
        MarkedTextRow *widget = nullptr;
        ThemedLabel *marker = nullptr;
        AnswerText *text = nullptr;
        CodePanel *code = nullptr;
    };

    Row makeRow(const AnswerBlock &block);
    void fill(Row &row, const AnswerBlock &block, int index);
    static bool sameShape(const AnswerBlock &a, const AnswerBlock &b);
    // Moves the row into the settled column, at its end, or out of it to be
    // the growing last row, keeping the keyboard where it was.
    void settle(QWidget *row);
    void unsettle(QWidget *row);
    // Puts the settled column and the last row one under the other.
    void place();
    // Tells the layout above of a new height at the current width, if any.
    void heightChanged();

    QString m_text;
    AnswerDocument::Growing m_parse;
    QWidget *m_settled;
    QVBoxLayout *m_settledColumn;
    std::vector<Row> m_rows;
    // The width and the height at it the layout above was last told of.
    QSize m_told;
};

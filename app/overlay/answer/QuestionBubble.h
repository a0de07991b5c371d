#pragma once

#include <QWidget>

#include <map>

class ThemedLabel;

// A question of the answer area, at the trailing edge on a faint rounded
// bubble as wide as its text needs, with at least 40 free on the leading
// side. Hidden for an empty question, so the answer follows the previous item
// directly.
class QuestionBubble : public QWidget {
    Q_OBJECT

public:
    explicit QuestionBubble(QWidget *parent = nullptr);

    // `prefix` followed by the question is the bubble's accessible name.
    void showQuestion(const QString &question, const QString &prefix);
    QString question() const { return m_question; }
    // The rounded bubble itself, inside the full-width row.
    QWidget *bubble() const { return m_bubble; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The bubble's width in a row `rowWidth` wide: the question on one line
    // where it fits, otherwise all the row leaves.
    int bubbleWidth(int rowWidth) const;
    void placeBubble();

    QWidget *m_bubble;
    ThemedLabel *m_text;
    QString m_question;
    // Height by width. A label lays its text out again for every height it
    // is asked, and repaints itself after: the turn's layout asks on every
    // delta of the answer under the question.
    mutable std::map<int, int> m_heights;
};

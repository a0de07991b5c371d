#pragma once

#include <QWidget>

class ThemedLabel;

// A question of the answer area, at the trailing edge on a faint rounded
// bubble, with at least 40 free on the leading side. Hidden for an empty
// question, so the answer follows the previous item directly.
class QuestionBubble : public QWidget {
    Q_OBJECT

public:
    explicit QuestionBubble(QWidget *parent = nullptr);

    // `prefix` followed by the question is the bubble's accessible name.
    void showQuestion(const QString &question, const QString &prefix);
    QString question() const;
    // The rounded bubble itself, inside the full-width row.
    QWidget *bubble() const { return m_bubble; }

private:
    QWidget *m_bubble;
    ThemedLabel *m_text;
};

#pragma once

#include <QWidget>

#include <optional>

class AnswerContent;
class QuestionBubble;
class ThemedLabel;

// One question and answer of the answer area: the question bubble, then the
// answer, or a placeholder while the answer has not begun.
class AnswerTurn : public QWidget {
    Q_OBJECT

public:
    explicit AnswerTurn(QWidget *parent = nullptr);

    void showTurn(const QString &question, const QString &questionPrefix, const QString &answer,
                  const std::optional<QString> &placeholder);
    // Where the turn's content ends, below its top; the turn itself may be
    // taller (the current turn is at least as tall as the viewport).
    int contentBottom() const;

    QuestionBubble *bubble() const { return m_bubble; }
    AnswerContent *content() const { return m_content; }
    ThemedLabel *placeholder() const { return m_placeholder; }

private:
    QuestionBubble *m_bubble;
    ThemedLabel *m_placeholder;
    AnswerContent *m_content;
};

#pragma once

#include "GuideTexts.h"

#include <QWidget>

class TesraWelcomeMark;

// The welcome demonstration's picture of the assistant panel: collapsed, a
// question bar over a toolbar (110 high); expanded, the suggested answer
// between them (270 high). One element for screen readers; a click anywhere
// on it asks to switch between the two.
class WelcomeAssistantMock : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeAssistantMock(QWidget *parent = nullptr);

    bool expanded() const { return m_expanded; }
    void sync(bool expanded, const Translate &t);
    // The toolbar's label and key caps of the current state.
    QString toolbarLabel() const { return m_expanded ? m_newChat : m_history; }
    QStringList keyCaps() const;

    static constexpr double questionBar = 61;
    static constexpr double answerSection = 160;
    static constexpr double toolbar = 49;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintQuestionBar(QPainter &painter, const QRectF &bar) const;
    void paintAnswer(QPainter &painter, const QRectF &section) const;
    void paintToolbar(QPainter &painter, const QRectF &bar) const;

    TesraWelcomeMark *m_mark;
    bool m_expanded = false;
    QString m_question;
    QString m_viewedScreen;
    QString m_assist;
    QString m_answer;
    QString m_history;
    QString m_newChat;
};

#pragma once

#include <QAbstractButton>

#include <optional>

// The capsule over the answer area's bottom trailing corner that jumps to
// the end of the conversation.
class LatestButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit LatestButton(QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &tooltip);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Measured once per title and font: the area places the button on every
    // delta of a streaming answer.
    struct Hint {
        QString title;
        QSize size;
    };
    mutable std::optional<Hint> m_hint;
};

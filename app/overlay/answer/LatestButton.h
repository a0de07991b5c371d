#pragma once

#include <QAbstractButton>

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
};

#pragma once

#include <QWidget>

class ThemedLabel;

// A code block of an answer: its lines verbatim in the monospaced font, on
// a faint rounded panel the width of the column.
class CodePanel : public QWidget {
    Q_OBJECT

public:
    explicit CodePanel(QWidget *parent = nullptr);

    void showText(const QString &text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemedLabel *m_label;
};

#pragma once

#include <QWidget>

class QPlainTextEdit;

// A preparation editor: 14 px plain text inside 8 px of padding on a rounded
// `background` box of a fixed height, edged in the control edge colour; a
// longer text scrolls inside.
class ProfileEditor : public QWidget {
    Q_OBJECT

public:
    ProfileEditor(int textHeight, QWidget *parent = nullptr);

    QPlainTextEdit *edit() const { return m_edit; }
    QString text() const;
    // Replaces the text only when it differs, so the cursor stays put while
    // the user types.
    void showText(const QString &text);

    static constexpr int padding = 8;
    static constexpr double radius = 8;
    static constexpr int edgeWidth = 1;

signals:
    void edited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPlainTextEdit *m_edit;
    bool m_showing = false;
};

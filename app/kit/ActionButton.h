#pragma once

#include <QAbstractButton>
#include <QString>

// The one button style: a 14 px semibold label, 16 px on each side, at least
// 38 px tall, on a rounded rectangle (radius 10). Primary: white on the fixed
// blue 0x386FC6; secondary: `text` on `raised`. The whole button is drawn at
// 70 % opacity while pressed, and dimmed while disabled. Its text is read as
// every Qt button's is, by its accessible name and its mnemonic too: a "&"
// marks the key after it, and "&&" stands for the sign itself.
class ActionButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Look { primary, secondary };

    explicit ActionButton(const QString &text, Look look = Look::primary,
                          QWidget *parent = nullptr);

    // The text that shows `text` exactly as written, for names the app does
    // not write itself: every "&" doubled.
    static QString literal(QString text);

    Look look() const { return m_look; }
    void setLook(Look look);

    // An optional symbol drawn before the text, sized by the label's font.
    QString symbol() const { return m_symbol; }
    void setSymbol(QString symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int horizontalPadding = 16;
    static constexpr int minimumHeight = 38;
    static constexpr double pressedOpacity = 0.7;
    static constexpr double disabledOpacity = 0.45;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int labelWidth() const;

    Look m_look;
    QString m_symbol;
};

QString toString(ActionButton::Look look);

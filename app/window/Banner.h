#pragma once

#include <QWidget>

class SymbolButton;
class SymbolIcon;
class ThemedLabel;

// A dismissable message above the page: symbol, wrapping plain text and a
// close button at the top trailing corner, on a `raised` rounded fill. The
// warning look is for errors, the other for notices.
class Banner : public QWidget {
    Q_OBJECT

public:
    Banner(bool warning, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    void setCloseName(const QString &accessibleName);
    SymbolButton *closeButton() const { return m_close; }

    static constexpr int padding = 12;
    static constexpr double radius = 12;

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SymbolIcon *m_symbol;
    ThemedLabel *m_text;
    SymbolButton *m_close;
};

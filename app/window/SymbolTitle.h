#pragma once

#include <QWidget>

class SymbolIcon;
class ThemedLabel;

// A card's title: a system symbol followed by its text, both at one size.
class SymbolTitle : public QWidget {
    Q_OBJECT

public:
    SymbolTitle(const QString &symbol, int pixelSize, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

private:
    SymbolIcon *m_icon;
    ThemedLabel *m_label;
};

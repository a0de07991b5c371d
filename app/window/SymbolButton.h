#pragma once

#include "kit/ThemedLabel.h"

#include <QAbstractButton>

// A plain button whose only label is a system symbol in a square frame of
// `side`; without bezel or fill.
class SymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    SymbolButton(QString symbol, int side, ThemedLabel::Role role = ThemedLabel::Role::text,
                 QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(QString symbol);
    void setRole(ThemedLabel::Role role);

    QSize sizeHint() const override { return { m_side, m_side }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_side;
    ThemedLabel::Role m_role;
};

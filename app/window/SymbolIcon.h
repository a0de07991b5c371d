#pragma once

#include "kit/ThemedLabel.h"

#include <QWidget>

// A system symbol drawn in a square of `side`, in a theme colour (or the
// colour given), mirrored with the layout where the symbol points a way.
// Decorative: the control beside it carries the name.
class SymbolIcon : public QWidget {
    Q_OBJECT

public:
    SymbolIcon(QString name, int side, ThemedLabel::Role role = ThemedLabel::Role::text,
               QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(QString name);
    void setRole(ThemedLabel::Role role);
    // The colour the symbol is drawn in now.
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    ThemedLabel::Role m_role;
};

#pragma once

#include <QString>
#include <QWidget>

// The small symbol before a level bar that tells which source the bar
// measures, drawn in the widget's text colour at the size of a 9 px font.
// Decorative: the bar beside it carries the name.
class LevelSymbol : public QWidget {
    Q_OBJECT

public:
    explicit LevelSymbol(QString name, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QSize sizeHint() const override { return { side, side }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int side = 11;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

#pragma once

#include "UntitledIconName.h"

#include <QString>
#include <QWidget>

#include <optional>

// An icon named by a symbol name. Nine names are drawn as the kit's own
// outlines in a fixed 22 x 22 box with a 1.8 stroke; every other name as the
// kit's drawing of that symbol, sized by the widget's font (nothing when the
// kit has none). Drawn in the foreground colour of its surroundings.
class ToolbarGlyph : public QWidget {
    Q_OBJECT

public:
    explicit ToolbarGlyph(QString systemName, QWidget *parent = nullptr);

    // The outline for a symbol name, compared exactly (case and all).
    static std::optional<UntitledIconName> iconFor(const QString &systemName);

    // Draws `systemName` the way the widget does, into `box`.
    static void paint(QPainter &painter, const QString &systemName, const QRectF &box,
                      const QColor &color, Qt::LayoutDirection direction);

    QString systemName() const { return m_systemName; }
    void setSystemName(QString systemName);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int outlineSide = 22;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemName;
};

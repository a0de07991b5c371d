#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>

#include <cstdlib>

// Points DISPLAY at a server that does not exist while it lives, so the code
// under test finds no X server; Qt's own connection stays as it is.
class UnreachableDisplay {
public:
    UnreachableDisplay() : m_saved(qgetenv("DISPLAY")) { qputenv("DISPLAY", ":64999"); }
    ~UnreachableDisplay() { qputenv("DISPLAY", m_saved); }
    UnreachableDisplay(const UnreachableDisplay &) = delete;
    UnreachableDisplay &operator=(const UnreachableDisplay &) = delete;

private:
    QByteArray m_saved;
};

// A window of this very process, filled with one colour.
class PlainWindow : public QRasterWindow {
public:
    explicit PlainWindow(QColor colour) : m_colour(colour) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), m_colour);
    }

private:
    QColor m_colour;
};

inline bool sameColour(QRgb pixel, quint32 rgb)
{
    return (pixel & 0xFFFFFF) == (rgb & 0xFFFFFF);
}

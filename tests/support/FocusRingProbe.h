#pragma once

#include "ContrastRatio.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

// Whether `widget` shows a visible focus ring: its window drawn with the
// widget holding the focus and again without, over an opaque `desktop`
// colour; along the widget's outer band at least half of the outline must
// change by 3:1 or more. Leaves the focus where it found it.
inline QImage focusProbePicture(QWidget *widget, const QColor &desktop)
{
    QApplication::processEvents();
    QWidget *window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(desktop);
    QPainter painter(&picture);
    painter.drawImage(0, 0, window->grab(area).toImage());
    return picture;
}

// How many pixels of the outer band differ by 3:1 between two pictures.
inline int changedOutline(const QImage &withFocus, const QImage &without)
{
    constexpr int band = 4;
    int changed = 0;
    for (int y = 0; y < withFocus.height(); ++y) {
        for (int x = 0; x < withFocus.width(); ++x) {
            const bool edge = x < band || y < band || x >= withFocus.width() - band
                || y >= withFocus.height() - band;
            if (edge && contrastRatio(withFocus.pixelColor(x, y), without.pixelColor(x, y)) >= 3)
                ++changed;
        }
    }
    return changed;
}

inline int focusRingPixels(QWidget *widget, const QColor &desktop = Qt::black,
                           QImage *focused = nullptr)
{
    QWidget *before = QApplication::focusWidget();
    // Brought by the keyboard: Qt marks the window so when Tab moves the focus.
    QWidget *window = widget->window();
    const bool marked = window->testAttribute(Qt::WA_KeyboardFocusChange);
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    widget->setFocus(Qt::TabFocusReason);
    const QImage withFocus = focusProbePicture(widget, desktop);
    widget->clearFocus();
    const QImage without = focusProbePicture(widget, desktop);
    if (before)
        before->setFocus(Qt::OtherFocusReason);
    window->setAttribute(Qt::WA_KeyboardFocusChange, marked);
    if (focused)
        *focused = withFocus;
    return changedOutline(withFocus, without);
}

// The ring of the widget that holds the focus, as the focus came to it: its
// window drawn now and with the focus taken away, which it then gets back.
inline int ringPixelsAsFocused(QWidget *widget, const QColor &desktop = Qt::black)
{
    const QImage withFocus = focusProbePicture(widget, desktop);
    widget->clearFocus();
    const QImage without = focusProbePicture(widget, desktop);
    widget->setFocus(Qt::OtherFocusReason);
    return changedOutline(withFocus, without);
}

inline bool showsFocusRing(QWidget *widget, const QColor &desktop = Qt::black)
{
    return focusRingPixels(widget, desktop) >= widget->width() + widget->height();
}

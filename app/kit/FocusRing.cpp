#include "FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// Qt marks a window when Tab, Shift+Tab or a shortcut moves its focus, and
// leaves the mark there. This takes it off again where the desktop's own
// controls drop their rings: at a press of the mouse in the window, and when
// the window opens anew.
class PointerWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool press = event->type() == QEvent::MouseButtonPress;
        if ((press || event->type() == QEvent::Show) && watched->isWidgetType()) {
            QWidget *window = static_cast<QWidget *>(watched)->window();
            if ((press || window == watched) && window->testAttribute(Qt::WA_KeyboardFocusChange)) {
                window->setAttribute(Qt::WA_KeyboardFocusChange, false);
                if (QWidget *focused = window->focusWidget())
                    focused->update();
            }
        }
        return false;
    }
};

void watchPointer()
{
    static const bool installed = [] {
        qApp->installEventFilter(new PointerWatch(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

bool FocusRing::shown(const QWidget &widget)
{
    // Focus that came with a click or with the window's opening shows no
    // ring, as the desktop's own controls do.
    watchPointer();
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void FocusRing::paint(QPainter &painter, const QRectF &shape, double radius, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width));
    const double inset = width / 2;
    const double inner = std::max(0.0, radius - inset);
    painter.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), inner, inner);
    painter.restore();
}

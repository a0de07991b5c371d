/*
 * Renders a widget, children included, into an image, after bringing its whole tree up to date.
 */
#include "shell/ViewGrab.h"

#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace {

void layOut(QWidget &widget)
{
    widget.ensurePolished();
    if (QLayout *layout = widget.layout())
        layout->activate();
    const QList<QWidget *> children = widget.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Parents go first, because activating a parent's layout sets the sizes its children lay
    // themselves out in.
    for (QWidget *child : children)
        layOut(*child);
}

} // namespace

QImage grabView(QWidget &view)
{
    layOut(view);
    const QPixmap pixmap = view.grab(view.rect());
    return pixmap.isNull() ? QImage() : pixmap.toImage();
}

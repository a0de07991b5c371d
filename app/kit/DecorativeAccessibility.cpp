/*
 * Marks a widget with a dynamic property and, through an accessibility factory installed on first
 * use, gives marked widgets an interface that is invisible, not focusable and without text.
 */
#include "DecorativeAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <mutex>

namespace {

const char *const hiddenProperty = "tesranoAccessibleHidden";

class HiddenAccessible final : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::NoRole) { }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }

    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface *hiddenFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->property(hiddenProperty).toBool())
        return new HiddenAccessible(widget);
    // Null passes the object on to Qt's other factories, so unmarked widgets keep their usual
    // interface.
    return nullptr;
}

} // namespace

void hideFromAccessibility(QWidget *widget)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(hiddenFactory); });
    // Qt caches an object's accessible interface, so the mark must be set before one is first
    // requested.
    widget->setProperty(hiddenProperty, true);
}

/*
 * Gives marked buttons an accessible interface that lists their open popup as one extra child.
 * exposePopup() stores the popup in a property of the button, and the factory recognises the
 * button by that property. The interface looks the popup up again at each question, so its answers
 * follow the popup as it opens and closes.
 */
#include "PopupAccessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

#include <mutex>

namespace {

const char *const popupProperty = "tesranoAccessiblePopup";

QWidget *openPopup(const QWidget *button)
{
    // A missing property gives a null object, which the cast passes on, so a button without a
    // popup and one with a hidden popup both answer null.
    auto *popup = qobject_cast<QWidget *>(button->property(popupProperty).value<QObject *>());
    return popup && popup->isVisible() ? popup : nullptr;
}

class PopupButtonAccessible final : public QAccessibleWidget {
public:
    explicit PopupButtonAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // An accessible name set on the widget comes first; the visible button text only fills in
        // for an empty one.
        const QString own = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && own.isEmpty())
            return static_cast<QAbstractButton *>(widget())->text();
        return own;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        s.expanded = openPopup(widget()) != nullptr;
        s.collapsed = !s.expanded;
        return s;
    }

    int childCount() const override
    {
        return QAccessibleWidget::childCount() + (openPopup(widget()) ? 1 : 0);
    }

    QAccessibleInterface *child(int index) const override
    {
        // The popup comes after the ordinary children: with two of those it has index 2.
        // childCount(), child() and indexOfChild() must agree on this place.
        if (index == QAccessibleWidget::childCount())
            if (QWidget *popup = openPopup(widget()))
                return QAccessible::queryAccessibleInterface(popup);
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (QWidget *popup = openPopup(widget()); popup && child && child->object() == popup)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QStringList actionNames() const override
    {
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        // click() follows the same path as a mouse press, so the button's connected slots run and
        // a disabled button ignores it.
        if (action == pressAction())
            static_cast<QAbstractButton *>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *popupButtonFactory(const QString &, QObject *object)
{
    auto *button = qobject_cast<QAbstractButton *>(object);
    if (button && button->property(popupProperty).isValid())
        return new PopupButtonAccessible(button);
    // Null lets Qt ask its other factories, so unmarked buttons keep their usual interface.
    return nullptr;
}

} // namespace

void exposePopup(QAbstractButton *button, QWidget *popup)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(popupButtonFactory); });
    // Qt keeps the interface it first makes for an object, so the mark has to be there before
    // anything asks about this button.
    button->setProperty(popupProperty, QVariant::fromValue<QObject *>(popup));
    // The property holds a bare pointer, so it is cleared when the popup dies. With the button as
    // context, the connection ends if the button goes first.
    QObject::connect(popup, &QObject::destroyed, button,
                     [button] { button->setProperty(popupProperty, QVariant()); });
}

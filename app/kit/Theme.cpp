#include "Theme.h"

#include "Palette.h"

#include <QApplication>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace {

const char *const schemeProperty = "tesranoColorScheme";

ColorScheme markedScheme(const QObject *object)
{
    return colorSchemeFromString(object->property(schemeProperty).toString())
        .value_or(ColorScheme::dark);
}

} // namespace

Theme Theme::forScheme(ColorScheme scheme)
{
    return Theme {
        .scheme = scheme,
        .background = Palette::background.resolve(scheme),
        .surface = Palette::surface.resolve(scheme),
        .raised = Palette::raised.resolve(scheme),
        .text = Palette::text.resolve(scheme),
        .secondary = Palette::secondary.resolve(scheme),
        .accent = Palette::accent.resolve(scheme),
        .border = Palette::border.resolve(scheme),
        .warning = Palette::warning.resolve(scheme),
    };
}

Theme Theme::of(const QWidget *widget)
{
    for (auto *w = widget; w; w = w->parentWidget()) {
        if (w->property(schemeProperty).isValid())
            return forScheme(markedScheme(w));
    }
    // A widget made before it joins its root takes its colours now, and the
    // application's palette it already has is the root's: joining the root
    // then changes no palette and tells it nothing. So it is born in the
    // application's scheme, which every root but a fixed-scheme one shares.
    return forScheme(qApp ? markedScheme(qApp) : ColorScheme::dark);
}

void Theme::apply(QWidget *root, ColorScheme scheme)
{
    root->setProperty(schemeProperty, toString(scheme));
    root->setPalette(forScheme(scheme).palette());
    root->update();
}

void Theme::applyToApplication(ColorScheme scheme)
{
    qApp->setProperty(schemeProperty, toString(scheme));
    const QPalette colours = forScheme(scheme).palette();
    QApplication::setPalette(colours);
    // Tooltips keep a palette of their own, taken from the desktop's theme
    // at start: a white one over a dark panel.
    QToolTip::setPalette(colours);
}

QPalette Theme::palette() const
{
    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, raised);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, raised);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, warning);
    p.setColor(QPalette::PlaceholderText, secondary);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, background);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::LinkVisited, accent);
    p.setColor(QPalette::ToolTipBase, raised);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, raised.lighter(120));
    p.setColor(QPalette::Midlight, raised);
    p.setColor(QPalette::Mid, border);
    p.setColor(QPalette::Dark, border.darker(130));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, secondary);
    return p;
}

QColor Theme::controlEdge() const
{
    return { (text.red() + surface.red()) / 2, (text.green() + surface.green()) / 2,
             (text.blue() + surface.blue()) / 2 };
}

#include "Theme.h"

#include "Palette.h"

#include <QVariant>
#include <QWidget>

namespace {

const char *const schemeProperty = "tesranoColorScheme";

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
        const QVariant marked = w->property(schemeProperty);
        if (marked.isValid())
            return forScheme(colorSchemeFromString(marked.toString()).value_or(ColorScheme::dark));
    }
    return forScheme(ColorScheme::dark);
}

void Theme::apply(QWidget *root, ColorScheme scheme)
{
    root->setProperty(schemeProperty, toString(scheme));
    root->setPalette(forScheme(scheme).palette());
    root->update();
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

/*
 * Keeps a label's text colour and horizontal alignment in step with its surroundings. The
 * constructor sets both once; after that changeEvent sends palette and parent changes to follow()
 * and direction changes to alignToLeadingEdge(). The colour is looked up afresh through Theme::of
 * each time, so the label stores its role and no colour.
 */
#include "ThemedLabel.h"

#include "Theme.h"

#include <QEvent>

ThemedLabel::ThemedLabel(Role role, QWidget *parent) : QLabel(parent), m_role(role)
{
    setTextFormat(Qt::PlainText);
    follow();
    alignToLeadingEdge();
}

void ThemedLabel::setRole(Role role)
{
    m_role = role;
    follow();
}

void ThemedLabel::showText(const QString &text)
{
    if (QLabel::text() != text)
        setText(text);
}

void ThemedLabel::setFontSize(int pixelSize, QFont::Weight weight)
{
    // Starts from the current font, so the family and other attributes stay. Qt wants a pixel size
    // above zero.
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    setFont(f);
}

void ThemedLabel::changeEvent(QEvent *event)
{
    // A new parent can sit under a root marked with another scheme.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        follow();
    if (event->type() == QEvent::LayoutDirectionChange)
        alignToLeadingEdge();
    QLabel::changeEvent(event);
}

void ThemedLabel::alignToLeadingEdge()
{
    // An English status line in a right-to-left window still starts at the
    // leading (right) edge, whatever direction its own text reads.
    const Qt::Alignment edge
        = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // Without AlignAbsolute Qt mirrors left and right in a right-to-left widget, and AlignRight
    // would end up on the left. The vertical part is carried over unchanged.
    setAlignment(edge | Qt::AlignAbsolute | (alignment() & Qt::AlignVertical_Mask));
}

void ThemedLabel::follow()
{
    const Theme theme = Theme::of(this);
    QColor color = theme.text;
    switch (m_role) {
    case Role::text:
        break;
    case Role::secondary:
        color = theme.secondary;
        break;
    case Role::accent:
        color = theme.accent;
        break;
    case Role::warning:
        color = theme.warning;
        break;
    }
    // Setting the palette sends another palette change: stop once it holds.
    if (palette().color(QPalette::WindowText) == color)
        return;
    // Changes the one role and keeps the rest of the palette as it was.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QString toString(ThemedLabel::Role role)
{
    switch (role) {
    case ThemedLabel::Role::text:
        return QStringLiteral("text");
    case ThemedLabel::Role::secondary:
        return QStringLiteral("secondary");
    case ThemedLabel::Role::accent:
        return QStringLiteral("accent");
    case ThemedLabel::Role::warning:
        return QStringLiteral("warning");
    }
    return {};
}

ThemedLabel *ThemedLabel::wrapping(Role role, int pixelSize, QWidget *parent, QFont::Weight weight)
{
    auto *label = new ThemedLabel(role, parent);
    label->setFontSize(pixelSize, weight);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

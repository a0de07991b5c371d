/*
 * Builds a band of a title with its tag, an explanation, a note and a flat close button, then
 * refreshes them in place. The constructor creates and places the widgets without any text, so
 * `sync` has to run before the band says anything. `sync` copies a `SharingDetailsState` into the
 * widgets and picks their colours from the current theme. A click on the button only calls
 * `onClose`; the band itself hides when a `sync` brings a state whose `shown` is false.
 */
#include "overlay/toolbar/SharingDetailsBand.h"

#include "kit/Tag.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text keeps Qt from guessing at markup, so a "<" in a wording shows as it is.
QLabel *wrappedLabel(int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font;
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Changes one role on a copy of the widget's palette, so the other roles keep their colours.
void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

SharingDetailsBand::SharingDetailsBand(QWidget *parent)
    : QWidget(parent), m_title(wrappedLabel(14, this)),
      m_tag(new Tag(QString(), std::nullopt, this)), m_explanation(wrappedLabel(13, this)),
      m_note(wrappedLabel(12, this)), m_close(new QPushButton(this))
{
    setObjectName(QStringLiteral("overlay.details"));
    setFixedHeight(SharingDetailsState::height);
    QFont title = m_title->font();
    title.setWeight(QFont::DemiBold);
    m_title->setFont(title);
    m_tag->setObjectName(QStringLiteral("overlay.details.tag"));
    m_close->setObjectName(QStringLiteral("overlay.details.close"));
    m_close->setFlat(true);
    m_close->setCursor(Qt::PointingHandCursor);
    // `onClose` is empty until the owner sets it, and calling an empty `std::function` throws,
    // hence the test.
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);
    // This stretch and the equal one at the end share the spare height, which centres the content
    // in the fixed-height band.
    layout->addStretch(1);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_tag);
    layout->addLayout(titleRow);
    layout->addWidget(m_explanation);
    layout->addWidget(m_note);
    layout->addWidget(m_close, 0, Qt::AlignLeading);
    layout->addStretch(1);
}

void SharingDetailsBand::sync(const SharingDetailsState &state)
{
    setVisible(state.shown);
    // The theme is looked up on each sync, so a sync after a change of scheme is enough to
    // recolour the band.
    const Theme theme = Theme::of(this);
    setColour(m_title, QPalette::WindowText, theme.text);
    setColour(m_explanation, QPalette::WindowText, theme.secondary);
    setColour(m_note, QPalette::WindowText, theme.secondary);
    setColour(m_close, QPalette::ButtonText, theme.accent);
    m_tag->setColor(theme.warning);
    setTextIfChanged(m_title, state.title);
    if (m_tag->text() != state.tag)
        m_tag->setText(state.tag);
    setTextIfChanged(m_explanation, state.explanation);
    setTextIfChanged(m_note, state.note);
    if (m_close->text() != state.closeText)
        m_close->setText(state.closeText);
}

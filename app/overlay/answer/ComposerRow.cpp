#include "overlay/answer/ComposerRow.h"

#include "overlay/answer/OverlayIconButton.h"
#include "overlay/answer/PlaceholderLabel.h"

#include "kit/Theme.h"
#include "kit/ThemedLabel.h"
#include "model/AppModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int sidePadding = 18;
constexpr int buttonSide = 34;
constexpr int fieldTextSize = 16;
constexpr int errorTextSize = 10;
// Where the field draws its first character.
constexpr int placeholderInset = 2;

} // namespace

ComposerRow::ComposerRow(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(&model), m_field(new QLineEdit(this)),
      m_placeholder(new PlaceholderLabel(this)),
      m_button(new OverlayIconButton(buttonSide, OverlayIconButton::Backdrop { 11, 0.1 }, this)),
      m_error(new ThemedLabel(ThemedLabel::Role::warning, this))
{
    setObjectName(QStringLiteral("overlay.composer"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(sidePadding, 0, sidePadding, 0);
    layout->setSpacing(12);

    m_field->setObjectName(QStringLiteral("overlay.prompt"));
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    m_field->setAutoFillBackground(false);
    QFont fieldFont = m_field->font();
    fieldFont.setPixelSize(fieldTextSize);
    fieldFont.setWeight(QFont::Medium);
    m_field->setFont(fieldFont);
    alignField();
    layout->addWidget(m_field, 1);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);

    // Drawn over the field and clicked through, in the regular weight; the
    // field's own placeholder would hide on focus with some styles.
    m_placeholder->setObjectName(QStringLiteral("overlay.placeholder"));
    QFont placeholderFont = m_placeholder->font();
    placeholderFont.setPixelSize(fieldTextSize);
    m_placeholder->setFont(placeholderFont);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    colourPlaceholder();

    m_button->setObjectName(QStringLiteral("overlay.send"));
    m_error->setObjectName(QStringLiteral("overlay.composer.error"));
    m_error->setFontSize(errorTextSize);
    m_error->hide();
    // Over the field for good: raising them again on every sync would
    // repaint the row each time.
    m_placeholder->raise();
    m_error->raise();

    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_model)
            m_model->setPrompt(text);
    });
    // Return always submits, also with nothing typed and while an answer
    // runs: the model decides what that means.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_model)
            m_model->submitComposer();
    });
    connect(m_button, &QAbstractButton::clicked, this, &ComposerRow::send);
}

void ComposerRow::sync(const ComposerState &state)
{
    if (!m_model || (m_synced && state == m_state && m_field->text() == m_model->prompt()))
        return;
    m_synced = true;
    m_state = state;
    // Writing the text only when it differs keeps the cursor and selection.
    if (m_field->text() != m_model->prompt())
        m_field->setText(m_model->prompt());
    if (m_field->accessibleName() != state.fieldLabel)
        m_field->setAccessibleName(state.fieldLabel);
    if (m_placeholder->text() != state.placeholder)
        m_placeholder->setText(state.placeholder);
    m_placeholder->setVisible(state.placeholderVisible);
    m_button->setIconName(state.buttonIcon);
    m_button->setLabel(state.buttonLabel);
    m_error->setVisible(state.errorLine.has_value());
    if (state.errorLine) {
        m_error->showText(*state.errorLine);
        if (m_error->toolTip() != *state.errorLine)
            m_error->setToolTip(*state.errorLine);
    }
    placeOverlays();
}

QColor ComposerRow::placeholderColour(const Theme &theme)
{
    if (theme.scheme == ColorScheme::light)
        return theme.secondary;
    // The dark composer glass is mid-grey: the secondary grey reads at only
    // 4:1 on it, halfway to the text colour at 4.5:1 and more.
    return QColor::fromRgbF((theme.secondary.redF() + theme.text.redF()) / 2,
                            (theme.secondary.greenF() + theme.text.greenF()) / 2,
                            (theme.secondary.blueF() + theme.text.blueF()) / 2);
}

void ComposerRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        colourPlaceholder();
    else if (event->type() == QEvent::LayoutDirectionChange)
        alignField();
}

void ComposerRow::colourPlaceholder()
{
    const QColor ink = placeholderColour(Theme::of(this));
    if (m_placeholder->palette().color(QPalette::WindowText) == ink)
        return;
    QPalette colours = m_placeholder->palette();
    colours.setColor(QPalette::WindowText, ink);
    m_placeholder->setPalette(colours);
}

void ComposerRow::focusField()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

void ComposerRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void ComposerRow::alignField()
{
    // An empty field takes the keyboard's direction, not the window's: set
    // apart, its caret would blink at the left of a right-to-left panel.
    m_field->setAlignment((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
                          | Qt::AlignAbsolute | Qt::AlignVCenter);
}

void ComposerRow::placeOverlays()
{
    // The layout places the field, mirrored for right-to-left; the
    // placeholder lies over it and the error line over the row's bottom.
    m_placeholder->setGeometry(
        m_field->geometry().adjusted(placeholderInset, 0, -placeholderInset, 0));

    const int errorHeight = m_error->sizeHint().height();
    m_error->setGeometry(sidePadding, height() - errorHeight - 2, width() - 2 * sidePadding,
                         errorHeight);
}

void ComposerRow::send()
{
    if (!m_model)
        return;
    if (m_state.cancels)
        m_model->cancelAnswer();
    else
        m_model->submitComposer();
}

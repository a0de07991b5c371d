/*
 * Holds the consent row, the message and the settings link, and passes the user's actions on as
 * two signals. State comes in through sync, which writes it to the widgets without setting off
 * those signals. A click on the consent sentence is caught by an event filter and toggles the box,
 * so it takes the same way out as a click on the box itself.
 */
#include "guide/setup/PermissionControls.h"

#include "guide/common/GuideLabel.h"
#include "guide/setup/ConsentBox.h"

#include "kit/HexColor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

PermissionControls::PermissionControls(QWidget *parent)
    : QWidget(parent), m_consent(new ConsentBox(this)),
      m_consentText(new GuideLabel(11, QFont::Normal, 0.65, this)),
      m_message(new GuideLabel(10, QFont::Normal, 0.7, this)), m_settings(new QPushButton(this))
{
    setObjectName(QStringLiteral("guide.permissionControls"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto *consentRow = new QHBoxLayout;
    consentRow->setSpacing(8);
    m_consent->setObjectName(QStringLiteral("guide.consent"));
    connect(m_consent, &QCheckBox::toggled, this, &PermissionControls::consentToggled);
    consentRow->addWidget(m_consent, 0, Qt::AlignTop);
    m_consentText->setObjectName(QStringLiteral("guide.consentText"));
    m_consentText->setWordWrap(true);
    m_consentText->setCursor(Qt::PointingHandCursor);
    m_consentText->installEventFilter(this);
    consentRow->addWidget(m_consentText, 1);
    stack->addLayout(consentRow);
    QFont small = m_settings->font();
    small.setPixelSize(11);

    m_message->setObjectName(QStringLiteral("guide.setupMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_message);

    m_settings->setObjectName(QStringLiteral("guide.openSettings"));
    m_settings->setFlat(true);
    m_settings->setCursor(Qt::PointingHandCursor);
    m_settings->setFont(small);
    QPalette linkColors = m_settings->palette();
    linkColors.setColor(QPalette::ButtonText, colorFromHex(0x91BCFA));
    m_settings->setPalette(linkColors);
    // The border is present but transparent without the focus, so gaining the focus changes only
    // its colour and does not shift the text or the layout.
    m_settings->setStyleSheet(
        QStringLiteral("QPushButton { border: 2px solid transparent; border-radius: 6px;"
                       " background: transparent; padding: 2px 4px; }"
                       "QPushButton:focus { border-color: #91BCFA; }"));
    connect(m_settings, &QPushButton::clicked, this, &PermissionControls::openSettings);
    stack->addWidget(m_settings, 0, Qt::AlignHCenter);
}

void PermissionControls::sync(const PermissionControlsState &state)
{
    m_consentText->showText(state.consentLabel);
    m_consent->setAccessibleName(state.consentLabel);
    if (m_consent->isChecked() != state.consent) {
        // Without the blocker setChecked would emit toggled, and consentToggled would hand the
        // incoming state back as if the user had chosen it. The block ends with this scope.
        const QSignalBlocker quiet(m_consent);
        m_consent->setChecked(state.consent);
    }
    m_consent->setEnabled(state.consentEnabled);
    m_consentText->setEnabled(state.consentEnabled);
    m_message->showText(state.message);
    // A hidden message takes no row in the stack, so an empty one leaves no gap above the link.
    m_message->setVisible(!state.message.isEmpty());
    m_settings->setText(state.settingsLabel);
    m_settings->setVisible(state.settingsLinkVisible);
}

bool PermissionControls::focusConsent()
{
    // A disabled widget cannot take the focus, so the caller is told to look elsewhere.
    if (!m_consent->isEnabled())
        return false;
    m_consent->setFocus(Qt::OtherFocusReason);
    return true;
}

bool PermissionControls::eventFilter(QObject *watched, QEvent *event)
{
    // The box's enabled state is tested because toggle() works on a disabled box too. Unlike the
    // update in sync, this toggle is meant to emit toggled; returning true keeps the handled
    // release from the label.
    if (watched == m_consentText && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && m_consent->isEnabled()) {
        m_consent->toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

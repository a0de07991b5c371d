/*
 * Lays out the guide's text column and shows a step on it. The constructor builds the widgets
 * once, including the extras that only some steps use, and passes their clicks on as the column's
 * own signals without acting on them. After that, sync() writes the state into the widgets, shows
 * or hides the extras, resizes the two variable gaps and at the end has the layout measured anew.
 * parkFocus() serves sync() when Continue holds the focus and is no longer ready.
 */
#include "guide/instructions/InstructionColumn.h"

#include "guide/common/GuideLabel.h"
#include "guide/common/GuideParagraph.h"
#include "guide/instructions/KeyCap.h"
#include "guide/instructions/MovementCluster.h"
#include "guide/instructions/PrimaryButton.h"
#include "guide/instructions/ProgressCapsules.h"
#include "guide/setup/PermissionControls.h"

#include "kit/Brand.h"
#include "kit/LanguagePicker.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int detailLineGap = 5;

// The navigation row's plain text buttons: 11 px medium, white at 48 %.
QPushButton *navigationButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    QPalette colors = button->palette();
    QColor ink(Qt::white);
    ink.setAlphaF(0.48);
    colors.setColor(QPalette::ButtonText, ink);
    button->setPalette(colors);
    // The transparent border has the width of the focus border, so gaining the focus only colours
    // it and does not shift the text.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: 2px solid transparent; border-radius: 6px;"
                       " background: transparent; padding: 2px 4px; }"
                       "QPushButton:focus { border-color: #91BCFA; }"));
    return button;
}

} // namespace

InstructionColumn::InstructionColumn(AppModel &model, QWidget *parent)
    : QWidget(parent), m_counter(new GuideLabel(10, QFont::Medium, 0.4, this)),
      m_title(new GuideLabel(35, QFont::DemiBold, 1, this)),
      m_detail(new GuideParagraph(14, QFont::Normal, 0.59, detailLineGap, this)),
      m_extrasGap(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed)),
      m_permission(new PermissionControls(this)), m_keycap(new KeyCap(QString(), this)),
      m_movement(new MovementCluster(this)),
      m_shortcutNote(new GuideLabel(12, QFont::Normal, 0.59, this)),
      m_primaryGap(new QSpacerItem(0, 34, QSizePolicy::Minimum, QSizePolicy::Fixed)),
      m_primary(new PrimaryButton(this)), m_hint(new GuideLabel(11, QFont::Normal, 0.42, this)),
      m_back(navigationButton(QStringLiteral("guide.back"), this)),
      m_secondary(navigationButton(QStringLiteral("guide.secondary"), this)),
      m_language(new GuideLabel(11, QFont::Normal, 0.6, this)),
      m_progress(new ProgressCapsules(GuideRules::count, this)), m_stack(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("guide.column"));
    m_stack->setContentsMargins(36, 28, 36, 28);
    m_stack->setSpacing(0);

    m_counter->setObjectName(QStringLiteral("guide.counter"));
    QFont counterFont = m_counter->font();
    counterFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
    counterFont.setStyleHint(QFont::Monospace);
    m_counter->setFont(counterFont);
    // Set on the label itself, so the counter keeps its order when the interface runs from right
    // to left.
    m_counter->setLayoutDirection(Qt::LeftToRight);

    m_title->setObjectName(QStringLiteral("guide.title"));
    QFont titleFont = m_title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -1.15);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_detail->setObjectName(QStringLiteral("guide.detail"));
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    m_keycap->setObjectName(QStringLiteral("guide.keycap"));
    // Only shows a key here: KeyCap is a button, and without this it would take clicks that
    // nothing handles.
    m_keycap->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shortcutNote->setObjectName(QStringLiteral("guide.shortcutNote"));
    m_shortcutNote->setAlignment(Qt::AlignCenter);
    m_shortcutNote->setWordWrap(true);
    // The gap above the note is the label's own margin, so it goes away with the note; a spacing
    // in the stack would stay.
    m_shortcutNote->setContentsMargins(0, 10, 0, 0);
    m_hint->setObjectName(QStringLiteral("guide.hint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    // Holds room for a short or empty hint, so the navigation row below does not move up when the
    // text changes.
    m_hint->setMinimumHeight(28);
    m_language->setObjectName(QStringLiteral("guide.languageName"));

    m_stack->addWidget(buildHeader());
    m_stack->addSpacing(20);
    // This stretch and its equal above the footer share the spare height, which centres the step's
    // content; the 20 px spacings remain when there is none to share.
    m_stack->addStretch(1);
    m_stack->addWidget(m_title);
    m_stack->addSpacing(20);
    m_stack->addWidget(m_detail);
    // The layout owns this spacer and the one above Continue; the members are kept so that sync()
    // can change their heights.
    m_stack->addSpacerItem(m_extrasGap);
    // The setup controls, key cap and arrow keys all stand in the stack. sync() shows one at most,
    // and a hidden widget takes no room.
    m_stack->addWidget(m_permission);
    m_stack->addWidget(m_keycap, 0, Qt::AlignHCenter);
    m_stack->addWidget(m_movement, 0, Qt::AlignHCenter);
    m_stack->addWidget(m_shortcutNote);
    m_stack->addSpacerItem(m_primaryGap);
    m_stack->addWidget(m_primary);
    m_stack->addSpacing(8);
    m_stack->addWidget(m_hint);
    m_stack->addSpacing(10);
    m_stack->addWidget(buildNavigation());
    m_stack->addSpacing(20);
    m_stack->addStretch(1);
    m_stack->addWidget(buildFooter(model));

    connect(m_primary, &QAbstractButton::clicked, this, &InstructionColumn::primaryClicked);
    connect(m_back, &QAbstractButton::clicked, this, &InstructionColumn::backClicked);
    connect(m_secondary, &QAbstractButton::clicked, this, &InstructionColumn::secondaryClicked);
    connect(m_movement, &MovementCluster::pressed, this, &InstructionColumn::moveRequested);
    connect(m_permission, &PermissionControls::consentToggled, this,
            &InstructionColumn::consentToggled);
    connect(m_permission, &PermissionControls::openSettings, this,
            &InstructionColumn::openSettings);
}

QWidget *InstructionColumn::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new Brand(true, header), 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The counter was created as a child of the column; adding it to this row makes it a child of
    // the header. The same happens to the buttons and labels placed in the navigation row and
    // footer.
    row->addWidget(m_counter, 0, Qt::AlignVCenter);
    return header;
}

QWidget *InstructionColumn::buildNavigation()
{
    auto *navigation = new QWidget(this);
    auto *row = new QHBoxLayout(navigation);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_back);
    // Keeps the secondary button at the far side even when Back is hidden.
    row->addStretch(1);
    row->addWidget(m_secondary);
    return navigation;
}

QWidget *InstructionColumn::buildFooter(AppModel &model)
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    auto *picker = new LanguagePicker(model, footer);
    // The picker's own palette is copied and only its text role changed, to be readable on the
    // guide's dark ground.
    QPalette colors = picker->palette();
    colors.setColor(QPalette::WindowText, Qt::white);
    picker->setPalette(colors);
    row->addWidget(picker);
    row->addWidget(m_language);
    row->addStretch(1);
    row->addWidget(m_progress, 0, Qt::AlignVCenter);
    return footer;
}

void InstructionColumn::sync(const GuideState &state, const Extras &extras)
{
    m_counter->showText(state.counter);
    QFont titleFont = m_title->font();
    // The title's size depends on the step. Working on the label's current font keeps its weight,
    // and the check spares a new layout when the size is the same.
    if (titleFont.pixelSize() != state.titleSize) {
        titleFont.setPixelSize(state.titleSize);
        m_title->setFont(titleFont);
    }
    m_title->showText(state.title);
    m_detail->showPlainText(state.detail);

    // changeSize() alone does not move anything: the layout uses the new height only after the
    // invalidate() at the end.
    m_extrasGap->changeSize(0, state.extrasGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_permission->setVisible(state.extras == GuideExtras::permission);
    // The setup controls are brought up to date only while they show, so `extras.permission` has
    // no effect on other steps.
    if (state.extras == GuideExtras::permission)
        m_permission->sync(extras.permission);
    m_keycap->setVisible(state.extras == GuideExtras::keycap);
    if (m_keycap->text() != extras.shortcuts.focusKey) {
        m_keycap->setText(extras.shortcuts.focusKey);
        // The cap's width follows its label, so the layout has to ask for its size again.
        m_keycap->updateGeometry();
    }
    m_movement->setVisible(state.extras == GuideExtras::movement);
    // Unlike the setup controls, the arrow keys are kept up to date while hidden too.
    m_movement->sync(extras.shortcuts.movementKeys, extras.shortcutLabels, extras.movePrefix);
    // Under the keys it speaks of; the on-screen arrows work whatever it says.
    m_shortcutNote->showText(extras.shortcuts.note);
    // Needs both a text and keys to refer to: an empty note, or a step with neither key cap nor
    // arrows, hides it.
    m_shortcutNote->setVisible(
        !extras.shortcuts.note.isEmpty()
        && (state.extras == GuideExtras::keycap || state.extras == GuideExtras::movement));
    m_primaryGap->changeSize(0, state.primaryGap, QSizePolicy::Minimum, QSizePolicy::Fixed);

    m_primary->setText(state.primaryLabel);
    // Qt would hand the focus of a button it greys out to the next one, "Back":
    // a Space meant for Continue would then undo the step.
    if (!state.ready && m_primary->hasFocus())
        parkFocus(state);
    // Has to come after parkFocus(): the check above relies on the button still holding the focus.
    m_primary->setReady(state.ready);
    m_primary->update();
    m_hint->showText(state.hint);
    m_back->setText(QStringLiteral("‹ ") + state.backLabel);
    m_back->setVisible(!state.welcome);
    m_secondary->setText(state.secondaryLabel);
    m_secondary->setVisible(state.secondary != GuideSecondary::none);
    m_language->showText(extras.languageName);
    m_progress->setCurrent(state.step);
    // Makes the layout drop its cached sizes, without which the changed spacers would keep their
    // old heights.
    m_stack->invalidate();
}

void InstructionColumn::parkFocus(const GuideState &state)
{
    // focusConsent() tells whether the check box took the focus; if not, the column takes it as on
    // any other step.
    if (state.extras == GuideExtras::permission && m_permission->focusConsent())
        return;
    // Focus can be given by code whatever the focus policy, so the column needs no policy that
    // would make it a Tab stop.
    setFocus(Qt::OtherFocusReason);
}

/*
 * Builds the panel's row of buttons once, and afterwards changes only their texts, colours and
 * visibility. The constructor wires the clicks and ends with sync(), which gathers model values
 * with inputOf(), has toolbarState() turn them into a ToolbarState and applies that to the
 * widgets. The applied state stays in m_state, where the next sync() compares against it and
 * runTool() looks up the page of a menu entry. A click on the snapshot button works out a fresh
 * state instead of using the stored one.
 */
#include "overlay/toolbar/OverlayToolbar.h"

#include "overlay/toolbar/OverlayControlButton.h"

#include "kit/ActivitySpinner.h"
#include "kit/BrandAsset.h"
#include "kit/LanguagePicker.h"
#include "kit/OverlayIcon.h"
#include "kit/PopupAccessibility.h"
#include "kit/ReducedMotion.h"
#include "kit/Theme.h"
#include "model/AppModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>

#include <algorithm>

namespace {

// In pixels, like the sizes of the row, so the text does not grow with the font DPI. It replaces
// the point size that OverlayControlButton sets for itself.
QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont result;
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

// Sets both text roles, as OverlayControlButton draws its text with ButtonText while other widgets
// may use WindowText.
void setForeground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    QColor disabled = colour;
    disabled.setAlphaF(0.45);
    // Has to follow the calls above: setColor() without a group also writes the disabled one and
    // would undo the fainter colour.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    widget->setPalette(palette);
}

// A part of a button's label: drawn only, the button takes the clicks.
template<typename Widget> Widget *labelPart(Widget *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

// Installs itself as the button's layout, so call it once per button. Widgets added to the row
// become children of the button, which then owns them; that is why the icons are created without a
// parent.
QHBoxLayout *labelRow(QWidget *button)
{
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    row->setAlignment(Qt::AlignCenter);
    return row;
}

void setVisibleIfChanged(QWidget *widget, bool visible)
{
    // Asked relative to the parent, because isVisible() is false for all children while the
    // toolbar itself is not shown.
    if (widget->isVisibleTo(widget->parentWidget()) != visible)
        widget->setVisible(visible);
}

} // namespace

OverlayToolbar::OverlayToolbar(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_language(new LanguagePicker(model, this)),
      m_toolsMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("overlay.toolbar"));
    // `height` is a value of this class that hides QWidget::height().
    setFixedHeight(height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(4);

    m_language->setObjectName(QStringLiteral("overlay.language"));
    row->addWidget(m_language, 0, Qt::AlignVCenter);

    m_settings = addButton(QStringLiteral("overlay.settings"));
    auto *mark = labelPart(new BrandAsset(false, m_settings));
    mark->setFixedSize(21, 23);
    labelRow(m_settings)->addWidget(mark);
    connect(m_settings, &QAbstractButton::clicked, this,
            [this] { m_model.openWorkspace(QStringLiteral("account")); });
    row->addWidget(m_settings, 0, Qt::AlignVCenter);

    // The middle group stands midway between the leading pair and the end.
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::MinimumExpanding));

    m_snapshot = addButton(QStringLiteral("overlay.snapshot"));
    labelRow(m_snapshot)->addWidget(labelPart(new OverlayIcon(QStringLiteral("photo"))));
    connect(m_snapshot, &QAbstractButton::clicked, this, &OverlayToolbar::snapshot);
    row->addWidget(m_snapshot, 0, Qt::AlignVCenter);

    m_exclusion = addButton(QStringLiteral("overlay.exclusion"));
    m_eye = labelPart(new OverlayIcon(QStringLiteral("eye")));
    labelRow(m_exclusion)->addWidget(m_eye);
    connect(m_exclusion, &QAbstractButton::clicked, this,
            [this] { m_model.toggleCaptureExclusion(); });
    row->addWidget(m_exclusion, 0, Qt::AlignVCenter);

    m_tools = addButton(QStringLiteral("overlay.tools"));
    m_tools->setFixedSize(34, 34);
    labelRow(m_tools)->addWidget(
        labelPart(new OverlayIcon(QStringLiteral("square.grid.2x2.fill"))));
    m_toolsMenu->setObjectName(QStringLiteral("overlay.tools.menu"));
    for (int entry = 0; entry < int(m_toolsEntries.size()); ++entry) {
        QAction *action = new QAction(m_toolsMenu);
        // The index is captured by value, as the loop variable is gone by the time of a click. The
        // page is looked up only then, so an entry whose meaning has changed since still opens the
        // right one. Texts are filled in by sync().
        connect(action, &QAction::triggered, this, [this, entry] { runTool(entry); });
        m_toolsMenu->addAction(action);
        m_toolsEntries[entry] = action;
    }
    exposePopup(m_tools, m_toolsMenu);
    connect(m_tools, &QAbstractButton::clicked, this, &OverlayToolbar::openTools);
    row->addWidget(m_tools, 0, Qt::AlignVCenter);

    m_listening = addButton(QStringLiteral("overlay.listening"));
    m_waveform = labelPart(new OverlayIcon(QStringLiteral("waveform")));
    m_spinner = new ActivitySpinner(12, reducedMotionRequested());
    m_spinner->setObjectName(QStringLiteral("overlay.listening.spinner"));
    auto *listeningRow = labelRow(m_listening);
    listeningRow->addWidget(m_waveform);
    listeningRow->addWidget(m_spinner);
    connect(m_listening, &QAbstractButton::clicked, this, [this] { m_model.toggleListening(); });
    row->addWidget(m_listening, 0, Qt::AlignVCenter);

    m_answerNow = addButton(QStringLiteral("overlay.answerNow"));
    m_answerNow->setFont(systemFont(11, QFont::Medium));
    connect(m_answerNow, &QAbstractButton::clicked, this, [this] { m_model.answerNow(); });
    row->addWidget(m_answerNow, 0, Qt::AlignVCenter);

    m_stop = addButton(QStringLiteral("overlay.stop"));
    labelRow(m_stop)->addWidget(labelPart(new OverlayIcon(QStringLiteral("stop.circle"))));
    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_model.stop(); });
    row->addWidget(m_stop, 0, Qt::AlignVCenter);

    // The counterpart of the spacer before the snapshot button. The two share the spare width
    // evenly, and neither goes below 8 pixels.
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::MinimumExpanding));

    m_history = addButton(QStringLiteral("overlay.history"));
    m_history->setFont(systemFont(12, QFont::Medium));
    connect(m_history, &QAbstractButton::clicked, this,
            [this] { m_model.openWorkspace(QStringLiteral("sessions")); });
    row->addWidget(m_history, 0, Qt::AlignVCenter);

    m_chevron = addButton(QStringLiteral("overlay.chevron"));
    m_chevronIcon = labelPart(new OverlayIcon(QStringLiteral("chevron.down")));
    labelRow(m_chevron)->addWidget(m_chevronIcon);
    connect(m_chevron, &QAbstractButton::clicked, this,
            [this] { m_model.setAnswerCollapsed(!m_model.answerCollapsed()); });
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);

    // Last, since it writes to the widgets created above.
    sync();
}

// Gathers the plain values toolbarState() decides from. sync() and snapshot() both go through
// here, so the row shown and the click are judged by the same rules.
ToolbarInput OverlayToolbar::inputOf(const AppModel &model)
{
    // A chosen source that has left the list (its window closed) is no
    // selection: there is nothing to capture.
    const QString chosen = model.screen().selectedID();
    const QList<ScreenContextPort::Source> sources = model.screen().sources();
    // With "b" chosen and only "a" and "c" listed this is false, just as with nothing chosen.
    const bool sourceListed = !chosen.isEmpty()
        && std::ranges::any_of(sources, [&](const auto &source) { return source.id == chosen; });
    return {
        .phase = model.phase(),
        .preparingListening = model.preparingListening(),
        .answerCheckInProgress = model.answerCheckInProgress(),
        .busy = model.busy(),
        .answerEmpty = model.answer().isEmpty(),
        .answerCollapsed = model.answerCollapsed(),
        .exclusionRequested = model.presentation().exclusionRequested(),
        .screenSourceSelected = sourceListed,
    };
}

// Brings the widgets in line with the model and the theme. It may be called often, since it
// returns early when neither the state nor the colour scheme differs from what was last applied.
void OverlayToolbar::sync()
{
    const AppModel &model = m_model;
    ToolbarState next
        = toolbarState(inputOf(model), [&model](const QString &english, const QString &arabic) {
              return model.t(english, arabic);
          });
    const Theme theme = Theme::of(this);
    // The model notifies on every assignment, also of an unchanged value, and
    // some come with every audio frame: an unchanged toolbar is left alone.
    if (m_syncedScheme == theme.scheme && next == m_state)
        return;
    // Kept beside the state because the theme's colours are not part of it: a change of scheme
    // alone must still repaint the row.
    m_syncedScheme = theme.scheme;
    m_state = std::move(next);
    // Children inherit this colour unless they have one of their own. The eye and the listening
    // button do, so both are given a colour in either case below; left alone, they would keep the
    // accent after switching back.
    setForeground(this, theme.secondary);

    m_settings->setAccessibleName(m_state.settingsAccessibleName);
    m_settings->setToolTip(m_state.settingsTip);
    m_snapshot->setToolTip(m_state.snapshotTip);
    // Icon-only buttons are read by their help text.
    m_snapshot->setAccessibleName(m_state.snapshotTip);

    m_eye->setName(m_state.exclusionOn ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    setForeground(m_eye, m_state.exclusionOn ? theme.accent : theme.secondary);
    m_exclusion->setAccessibleName(m_state.exclusionAccessibleName);
    // Qt's buttons carry no value of their own; the description reads it out.
    m_exclusion->setAccessibleDescription(m_state.exclusionValue);
    m_exclusion->setToolTip(m_state.exclusionTip);

    m_tools->setToolTip(m_state.toolsTip);
    m_tools->setAccessibleName(m_state.toolsTip);
    for (std::size_t entry = 0; entry < m_toolsEntries.size(); ++entry) {
        const ToolsMenuEntry &item = m_state.toolsMenu[entry];
        // A null text marks a separator. The flag is written on each pass, so a place in the menu
        // can turn from separator to entry and back. m_toolsEntries and the state's toolsMenu are
        // matched by index and need the same length and order.
        m_toolsEntries[entry]->setSeparator(item.text.isNull());
        m_toolsEntries[entry]->setText(item.text);
    }

    // Set on the button, from which the waveform and the spinner inherit it.
    setForeground(m_listening, m_state.listeningAccent ? theme.accent : theme.secondary);
    setVisibleIfChanged(m_spinner, m_state.listeningSpinner);
    // Measured after the spinner is shown or hidden, as a hidden widget takes no room in the
    // layout. The button's own size hint ignores the layout, hence the explicit minimum. For a
    // waveform 18 and a spinner 12 pixels wide, 6 + 18 + 4 + 12 + 6 gives 46; without the spinner
    // it is 30, raised to 34.
    m_listening->setMinimumWidth(std::max(34, m_listening->layout()->sizeHint().width()));
    m_listening->setAccessibleName(m_state.listeningAccessibleName);
    m_listening->setToolTip(m_state.listeningTip);

    setVisibleIfChanged(m_answerNow, m_state.sessionControlsShown);
    setVisibleIfChanged(m_stop, m_state.sessionControlsShown);
    m_answerNow->setText(m_state.answerNowText);
    m_answerNow->setEnabled(m_state.answerNowEnabled);
    m_answerNow->setToolTip(m_state.answerNowTip);
    m_stop->setToolTip(m_state.stopTip);
    m_stop->setAccessibleName(m_state.stopTip);

    m_history->setText(m_state.historyText);
    m_history->setToolTip(m_state.historyTip);

    setVisibleIfChanged(m_chevron, m_state.chevronShown);
    m_chevronIcon->setName(m_state.chevronUp ? QStringLiteral("chevron.up")
                                             : QStringLiteral("chevron.down"));
    m_chevron->setToolTip(m_state.chevronTip);
    m_chevron->setAccessibleName(m_state.chevronTip);
}

// The toolbar owns the button; the caller still has to add it to the row.
OverlayControlButton *OverlayToolbar::addButton(const QString &name)
{
    auto *button = new OverlayControlButton(this);
    button->setObjectName(name);
    return button;
}

void OverlayToolbar::snapshot()
{
    // The selected source is read at the click, not at the last sync.
    const ToolbarState now
        = toolbarState(inputOf(m_model), [this](const QString &english, const QString &arabic) {
              return m_model.t(english, arabic);
          });
    // A page name takes the place of the capture: one click does one or the other.
    if (!now.snapshotPage.isEmpty())
        m_model.openWorkspace(now.snapshotPage);
    else
        m_model.snapshot();
}

void OverlayToolbar::openTools()
{
    // A popup does not inherit the panel's colours.
    m_toolsMenu->setPalette(Theme::of(this).palette());
    // The button's lower left corner, so the menu opens right below it. popup() returns at once,
    // and the choice arrives later through the action's triggered signal in runTool().
    m_toolsMenu->popup(m_tools->mapToGlobal(QPoint(0, m_tools->height())));
}

void OverlayToolbar::runTool(int entry)
{
    // A copy, so that a sync() during the call below can replace m_state without changing it. An
    // empty page stands for the sharing details, which are not a workspace page.
    const QString page = m_state.toolsMenu[std::size_t(entry)].page;
    if (page.isEmpty())
        m_model.openSharingDetails();
    else
        m_model.openWorkspace(page);
}

/*
 * Connects the guide's controller and the app model with the welcome screen, the instruction
 * column and the stage. User input goes out through signals to the controller or straight to the
 * model, and their change signals lead back to sync(), which reads the current state again and
 * passes it to the widgets. Show and hide events are handed to the controller. The constructor
 * builds the pages, makes the connections and then syncs once, so the view is filled before a
 * signal arrives.
 */
#include "guide/OnboardingView.h"

#include "guide/GuideController.h"
#include "guide/GuideStage.h"
#include "guide/call/CallScene.h"
#include "guide/instructions/InstructionColumn.h"
#include "guide/instructions/InterfaceLanguageName.h"
#include "guide/rehearsal/DemoAnswerPage.h"
#include "guide/rehearsal/DemoComposer.h"
#include "guide/rehearsal/DemoReplica.h"
#include "guide/rehearsal/DemoStage.h"
#include "guide/rehearsal/DemoToolbar.h"
#include "guide/setup/PermissionScene.h"
#include "guide/welcome/WelcomeScreen.h"
#include "kit/ReducedMotion.h"

#include "kit/Divider.h"
#include "kit/HexColor.h"
#include "kit/Theme.h"

#include "model/AppModel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>

namespace {

// The column's part of the view's width: of 1000, the column gets 400, and the divider and stage
// share the remaining 600.
constexpr double columnShare = 0.4;

} // namespace

// Asks for reduced motion once, at construction; the value handed on stays fixed for this view's
// children. The other constructor lets the caller decide.
OnboardingView::OnboardingView(AppModel &model, QWidget *parent)
    : OnboardingView(model, reducedMotionRequested(), parent)
{
}

// The column and the stage are created without a parent and get one in buildGuide(), which has to
// run before the first sync().
OnboardingView::OnboardingView(AppModel &model, bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_model(model), m_controller(new GuideController(model, reduceMotion, this)),
      m_faces(new QStackedLayout(this)), m_welcome(new WelcomeScreen(model, reduceMotion, this)),
      m_column(new InstructionColumn(model)), m_stage(new GuideStage(reduceMotion))
{
    setObjectName(QStringLiteral("guide.view"));
    Theme::apply(this, ColorScheme::dark);
    // Read after the theme is applied, so that whatever palette it leaves is kept except for the
    // two roles changed here.
    QPalette colors = palette();
    colors.setColor(QPalette::Window, colorFromHex(0x0A0B0C));
    colors.setColor(QPalette::WindowText, Qt::white);
    setPalette(colors);
    m_guide = buildGuide();
    m_faces->addWidget(m_welcome);
    m_faces->addWidget(m_guide);

    connect(m_controller, &GuideController::changed, this, &OnboardingView::sync);
    // These changes lead to the same full sync, so the order in which they arrive does not matter.
    // A further model value shown by sync() needs its signal here. The braced list takes signals
    // of one common type; one with another signature has to be connected separately.
    for (const auto signal :
         { &AppModel::tutorialStepChanged, &AppModel::localeChanged,
           &AppModel::audioReadinessChanged, &AppModel::setupConsentChanged,
           &AppModel::setupBusyChanged, &AppModel::setupActionChanged,
           &AppModel::setupMessageChanged, &AppModel::setupSettingsTargetChanged,
           &AppModel::setupNeedsReopenChanged, &AppModel::phaseChanged,
           &AppModel::shortcutsChanged })
        connect(&m_model, signal, this, &OnboardingView::sync);
    // Just the change to active is passed on; other application states do nothing. The application
    // object outlives the view, and `this` as context ends the connection when the view is
    // destroyed.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    m_controller->applicationActivated();
            });

    GuideController *controller = m_controller;
    connect(m_column, &InstructionColumn::primaryClicked, controller, &GuideController::primary);
    connect(m_column, &InstructionColumn::backClicked, controller, &GuideController::back);
    connect(m_column, &InstructionColumn::secondaryClicked, controller,
            &GuideController::secondary);
    connect(m_column, &InstructionColumn::moveRequested, controller,
            &GuideController::handleShortcut);
    // Consent, the settings button and the permission cards below go to the model without passing
    // the controller, so the display follows them through the model signals connected above.
    connect(m_column, &InstructionColumn::consentToggled, this,
            [this](bool consent) { m_model.setSetupConsent(consent); });
    connect(m_column, &InstructionColumn::openSettings, this,
            [this] { m_model.openAudioPermissionSettings(); });
    connect(m_stage->permissionScene(), &PermissionScene::cardPressed, this,
            [this](AudioSetupAction action) { m_model.prepareAudioPermissions(action); });
    DemoReplica *replica = m_stage->demo()->replica();
    replica->answerPage()->setReduceMotion(reduceMotion);
    DemoComposer *composer = replica->composer();
    connect(composer, &DemoComposer::questionEdited, controller, &GuideController::setQuestion);
    connect(composer, &DemoComposer::submitted, controller, &GuideController::submit);
    connect(composer, &DemoComposer::focusChanged, controller,
            &GuideController::setComposerFocused);
    connect(composer, &DemoComposer::dragChanged, controller, &GuideController::dragChanged);
    connect(composer, &DemoComposer::dragEnded, controller, &GuideController::dragEnded);
    connect(composer, &DemoComposer::dragCancelled, controller, &GuideController::dragCancelled);
    connect(m_stage->toolbar(), &DemoToolbar::pressed, controller,
            &GuideController::pressDemoControl);
    connect(m_stage->toolbar(), &DemoToolbar::transcriptToggled, controller,
            &GuideController::toggleTranscript);
    sync();
}

// The controller is a child of this view and is deleted by the base class destructor, after this
// body. Its signals have to be cut here, while the view's own members still exist.
OnboardingView::~OnboardingView()
{
    // Hiding on the way out moves the focus, which the composer reports:
    // nothing may sync a view that is being taken apart.
    m_controller->disconnect(this);
}

// Runs once, from the constructor, when the column and stage already exist. It also sets m_scroll,
// which placeColumn() uses on a resize. The returned page belongs to this view.
QWidget *OnboardingView::buildGuide()
{
    auto *guide = new QWidget(this);
    guide->setObjectName(QStringLiteral("guide.page"));
    auto *row = new QHBoxLayout(guide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The column shows whole when it fits, and scrolls without bars when
    // the window is too low for it.
    m_scroll = new QScrollArea(guide);
    m_scroll->setObjectName(QStringLiteral("guide.columnScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_column->setParent(m_scroll);
    m_column->setAutoFillBackground(false);
    m_scroll->setWidget(m_column);
    row->addWidget(m_scroll);
    // The thin line between column and stage: white at 8 %, whatever the
    // scheme.
    row->addWidget(new Divider(
        Qt::Vertical,
        [](const Theme &) {
            QColor line(Qt::white);
            line.setAlphaF(0.08);
            return line;
        },
        guide));
    m_stage->setParent(guide);
    // The stretch gives the stage what the fixed-width column and the divider leave over.
    row->addWidget(m_stage, 1);
    return guide;
}

void OnboardingView::sync()
{
    // One snapshot serves the whole run, so the column and the stage are given the same step.
    const GuideState state = m_controller->state();
    const auto direction = m_model.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    if (layoutDirection() != direction)
        setLayoutDirection(direction);
    m_faces->setCurrentWidget(state.welcome ? m_welcome : m_guide);
    // Column and stage are hidden behind the welcome screen and keep their last content until a
    // sync with a step above 0.
    if (state.welcome)
        return;
    // Gives the model's t() the shape of Translate. A language change runs sync() again through
    // localeChanged, which fetches the texts anew.
    const auto translate = [this](const QString &english, const QString &arabic) {
        return m_model.t(english, arabic);
    };
    const PermissionInputs permission = m_controller->permissionInputs();
    const auto labels = m_model.shortcuts().labels();
    // Filled by position, so the order here has to match what InstructionColumn::Extras declares.
    InstructionColumn::Extras extras {
        permissionControls(permission, translate),
        guideShortcuts(state.step, labels, m_model.shortcuts().unavailableKeys(),
                       m_model.shortcuts().reach(), translate),
        labels, translate(QStringLiteral("Move assistant "), QStringLiteral("تحريك المساعد ")),
        interfaceLanguageName(m_model.locale())
    };
    m_column->sync(state, extras);
    // The cards are worked out on later steps too, but GuideStage::sync() hands them to the scene
    // on step 1 alone.
    m_stage->sync(state.step, permissionCards(permission, translate),
                  translate(QStringLiteral("A good conversation starts here."),
                            QStringLiteral("الحوار الجيد يبدأ هنا.")),
                  translate(QStringLiteral("You choose when listening starts."),
                            QStringLiteral("أنت تختار متى يبدأ الاستماع.")));
    const GuideFields &fields = m_controller->fields();
    // On step 1 the permission page covers the rehearsal, so the replica, and the toolbar further
    // down, wait for another step.
    if (state.step != 1)
        m_stage->demo()->replica()->sync(m_controller->composerState(), fields, state.step,
                                         state.expanded, translate);
    // Runs on step 1 as well, because the caption lies over both pages. The offset adds a drag's
    // travel to the settled position: 10, 0 with a travel of 6, -4 shows the panel at 16, -4.
    m_stage->syncDemo(state.step, fields.position + fields.translation, state.expanded,
                      state.step == 1 ? translate(QStringLiteral("Sound permissions · Local audio "
                                                                 "check"),
                                                  QStringLiteral("أذونات الصوت · فحص صوت محلي"))
                                      : translate(QStringLiteral("Interactive demo · No recording "
                                                                 "or uploads"),
                                                  QStringLiteral("عرض تفاعلي · دون تسجيل أو رفع")));
    m_stage->demo()->call()->sync(translate);
    if (state.step != 1)
        m_stage->toolbar()->sync(m_controller->toolbarState());
}

// Show events also come when a minimised window is restored, so appear() can run several times in
// the view's life.
void OnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_controller->appear();
}

void OnboardingView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_controller->disappear();
}

void OnboardingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumn();
}

void OnboardingView::placeColumn()
{
    // The cast drops the fraction, so 1001 gives 400. The width is fixed because the row would
    // otherwise size the column from its content; the height stays with the layout.
    m_scroll->setFixedWidth(static_cast<int>(width() * columnShare));
}

// A child widget does not fill its background by default, so it is painted here, in the same
// colour as the palette's Window role.
void OnboardingView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), colorFromHex(0x0A0B0C));
}

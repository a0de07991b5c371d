#include "overlay/panel/AssistantPanel.h"

#include "overlay/panel/OverlayView.h"
#include "overlay/panel/PanelCompositing.h"
#include "overlay/panel/PanelX11.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int liveResizePauseMs = 300;
// Long enough for a window manager to have moved the keyboard on after a
// dialog closed; short enough that a click elsewhere right after is the
// user's own.
constexpr int keyHoldAfterDialogMs = 1000;

OverlayScreen overlayScreen(const QScreen &screen)
{
    return { screen.name(), screen.availableGeometry() };
}

} // namespace

// Unmanaged by the window manager: Openbox stacks a focused full-screen
// window above every window it manages, whatever its type (utility, dock,
// notification, splash) or state (above), and whatever the client restacks;
// xfwm4 raises a newly mapped full-screen window above everything. An
// unmanaged window stays where it is stacked, so the panel keeps the floating
// level itself (X11KeepAbove): right above the topmost managed window of
// another program, which puts it over calls and ordinary windows, and under
// every unmanaged window above that one (menus, drop-downs, tooltips,
// notifications, screen lockers) and under the app's own dialogs. It is never
// raised to the top of the stack, which would cover all of those. Being
// unmanaged, it also moves itself, so a drag keeps it on screen itself. The
// panel takes the keyboard only when asked to or clicked, and gives it back
// itself; its tooltips show while it does not hold the keyboard, as it
// usually does not during a call.
AssistantPanel::AssistantPanel(AppModel &model)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::NoDropShadowWindowHint | Qt::BypassWindowManagerHint),
      m_view(new OverlayView(model, this))
{
    setObjectName(QStringLiteral("overlay.panel"));
    setWindowTitle(QStringLiteral("Tesrano"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(minimumFrame);
    setMaximumSize(maximumFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->resignKey = [this] { resignKey(); };
    new PanelCompositing(*this, *m_view);

    m_liveResize.setSingleShot(true);
    m_liveResize.setInterval(liveResizePauseMs);
    connect(&m_liveResize, &QTimer::timeout, this, [this] {
        if (events.liveResizeEnded)
            events.liveResizeEnded();
    });
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watchScreen(screen);
        screensChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &AssistantPanel::screensChanged);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &AssistantPanel::screensChanged);
}

AssistantPanel::~AssistantPanel() = default;

void AssistantPanel::resignKey()
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    if (!PanelX11::available()) {
        if (QApplication::activeWindow() == this)
            QApplication::setActiveWindow(nullptr);
        return;
    }
    // The window manager may still count that window as active and then
    // leave the focus alone: it gets the keyboard directly as well.
    if (m_previousActive) {
        PanelX11::activate(*m_previousActive);
        PanelX11::focus(*m_previousActive);
    } else {
        PanelX11::releaseFocus();
    }
    m_previousActive.reset();
}

QRect AssistantPanel::frame() const
{
    return geometry();
}

void AssistantPanel::setFrame(const QRect &frame)
{
    m_requested = frame;
    setGeometry(frame);
}

QList<OverlayScreen> AssistantPanel::screens() const
{
    QList<OverlayScreen> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(overlayScreen(*screen));
    return screens;
}

std::optional<OverlayScreen> AssistantPanel::mainScreen() const
{
    const QWidget *active = QApplication::activeWindow();
    const QScreen *screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return overlayScreen(*screen);
}

std::optional<OverlayScreen> AssistantPanel::currentScreen() const
{
    const QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        return std::nullopt;
    return overlayScreen(*screen);
}

bool AssistantPanel::isVisible() const
{
    return QWidget::isVisible();
}

void AssistantPanel::orderFront()
{
    show();
    keepFloatingLevel();
}

void AssistantPanel::orderOut()
{
    hide();
}

void AssistantPanel::activate()
{
    if (const std::optional<WId> active = PanelX11::activeWindow(); active && *active != winId())
        m_previousActive = active;
    keepFloatingLevel();
    activateWindow();
    if (PanelX11::available())
        PanelX11::focus(winId());
}

void AssistantPanel::focusComposer()
{
    m_view->focusComposer();
}

void AssistantPanel::setCaptureExclusion(bool excluded)
{
    WindowCaptureExclusion::apply(excluded, *this);
}

void AssistantPanel::setSharingType(WindowSharingType type)
{
    m_sharingType = type;
}

bool AssistantPanel::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
        if (!m_keepAbove) {
            windowHandle()->installEventFilter(this);
            m_keepAbove = std::make_unique<X11KeepAbove>(*windowHandle());
            m_focusHold = std::make_unique<X11FocusHold>(*windowHandle());
        }
        keepFloatingLevel();
        break;
    case QEvent::ChildPolished:
        // The dialogs opened over the panel (Save As, its questions) are
        // its children and report their first show here.
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
            child && child->isWindow() && child->windowType() == Qt::Dialog)
            child->installEventFilter(this);
        break;
    case QEvent::Move:
        if (events.moved)
            events.moved();
        break;
    case QEvent::Resize:
        // Sizes the controller did not ask for come from the user's resizing.
        if (QWidget::isVisible() && size() != m_requested.size())
            m_liveResize.start();
        break;
    default:
        break;
    }
    return handled;
}

bool AssistantPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle()) {
        // No window manager gives an unmanaged window the keyboard on a click.
        if (event->type() == QEvent::MouseButtonPress && QApplication::activeWindow() != this)
            activate();
        return QWidget::eventFilter(watched, event);
    }
    // One of the panel's dialogs.
    if (event->type() == QEvent::Show && QApplication::activeWindow() == this)
        m_keyBeforeDialogs = true;
    // Queued: a question that follows the dialog (replace the file?) is open
    // by then, and the keyboard is left to it.
    if (event->type() == QEvent::Hide)
        QMetaObject::invokeMethod(this, &AssistantPanel::returnKeyAfterDialogs,
                                  Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void AssistantPanel::returnKeyAfterDialogs()
{
    if (!m_keyBeforeDialogs || QApplication::activeModalWidget())
        return;
    m_keyBeforeDialogs = false;
    if (!QWidget::isVisible())
        return;
    // Where the keyboard was before the panel took it stays where Escape
    // gives it back.
    keepFloatingLevel();
    activateWindow();
    if (m_focusHold)
        m_focusHold->hold(keyHoldAfterDialogMs);
}

void AssistantPanel::keepFloatingLevel()
{
    if (!m_keepAbove || !m_keepAbove->restack())
        raise();
}

void AssistantPanel::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, &AssistantPanel::screensChanged);
}

void AssistantPanel::screensChanged()
{
    // Removed screens are still listed while their signal runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (events.screensChanged)
                events.screensChanged();
        },
        Qt::QueuedConnection);
}

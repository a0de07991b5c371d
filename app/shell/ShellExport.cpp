#include "shell/Shell.h"

#include "shell/MainWindow.h"
#include "shell/ViewExport.h"
#include "shell/ViewGrab.h"

#include "model/AppModel.h"
#include "overlay/panel/AssistantPanel.h"
#include "overlay/panel/OverlayView.h"
#include "window/QtFileDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSysInfo>

void Shell::exportCurrentView()
{
    if (!m_model || !m_window || isActive(m_model->phase()))
        return;
    // The window the user is in: the panel when it has the keyboard, else
    // the main window, even when that one is put away.
    const bool panelInFront = m_panel && QApplication::activeWindow() == m_panel.data();
    QWidget *view = panelInFront ? &m_panel->view() : m_window->centralWidget();
    if (!view)
        return;
    // Taken now, so the save dialog is never in the picture.
    const QImage image = grabView(*view);
    if (image.isNull())
        return;

    // The dialogs open over the window in the picture: one over a main
    // window that is put away would be put away with it.
    const QPointer<QWidget> host
        = panelInFront ? static_cast<QWidget *>(m_panel.data()) : m_window.get();
    QtFileDialogs dialogs(host, QStringLiteral("PNG image (*.png)"));
    const QPointer<Shell> self(this);
    const ViewExport::Prompts prompts {
        dialogs,
        [host](const QString &path) {
            return QMessageBox::question(
                       host, QStringLiteral("Replace diagnostics?"),
                       QStringLiteral("“%1” already exists. Do you want to replace it?")
                           .arg(QFileInfo(path).fileName()))
                == QMessageBox::Yes;
        },
    };
    const auto written = ViewExport::run(
        image, prompts, [self] { return self ? self->viewDiagnostics() : ViewDiagnostics {}; });
    if (written || !self)
        return;
    QMessageBox failed(
        QMessageBox::Warning, QStringLiteral("Export failed"),
        QStringLiteral("The view could not be exported completely.\n\n%1").arg(written.error()),
        QMessageBox::Ok, host);
    failed.setTextFormat(Qt::PlainText);
    failed.exec();
}

ViewDiagnostics Shell::viewDiagnostics() const
{
    ViewDiagnostics diagnostics;
    diagnostics.os = QSysInfo::prettyProductName();
    if (m_panel) {
        diagnostics.panelFrame = m_panel->frame();
        diagnostics.localPanelVisible = m_panel->isVisible();
        diagnostics.alpha = m_panel->windowOpacity();
        diagnostics.panelSharing = m_panel->sharingType();
    }
    diagnostics.exclusion = m_model->presentation().exclusion();
    diagnostics.activationPolicy = m_taskbar.shownInTaskbar()
        ? ViewDiagnostics::ActivationPolicy::regular
        : ViewDiagnostics::ActivationPolicy::accessory;
    diagnostics.timestamp = QDateTime::currentDateTimeUtc();
    diagnostics.listeningPhase = m_model->phase();
    diagnostics.shortcutConflicts = m_model->shortcuts().conflicts();
    for (const QScreen *screen : QGuiApplication::screens())
        diagnostics.screens.append({ screen->name(), screen->availableGeometry() });
    return diagnostics;
}

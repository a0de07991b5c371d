#include "shell/MainWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

MainWindow::MainWindow(const QString &title, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("window"));
    setWindowTitle(title);
}

void MainWindow::placeAtStart()
{
    const QSize bar(0, menuWidget() ? menuWidget()->sizeHint().height() : 0);
    setMinimumSize(minimumContentSize + bar);
    resize(contentSize + bar);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void MainWindow::orderOut()
{
    if (m_trayAvailable) {
        hide();
        return;
    }
    // A window never shown yet goes straight to the taskbar, and must not
    // take the focus from the program in front on its way there.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    showMinimized();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void MainWindow::bringForward()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    orderOut();
}

/*
 * Swallows the Quit events sent to the application object and emits quitRequested instead, leaving
 * the decision to whoever is connected.
 */
#include "shell/QuitEvents.h"

#include <QCoreApplication>
#include <QEvent>

QuitEvents::QuitEvents(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

QuitEvents::~QuitEvents()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool QuitEvents::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets other events through.
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
        return false;
    Q_EMIT quitRequested();
    return true;
}

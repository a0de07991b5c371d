/*
 * Gives each session event a fixed text through a switch without a default, so a compiler can warn
 * when a new event has no case.
 */
#include "SessionEvent.h"

QString toString(SessionEvent event)
{
    switch (event) {
    case SessionEvent::start:
        return QStringLiteral("start");
    case SessionEvent::opened:
        return QStringLiteral("opened");
    case SessionEvent::pause:
        return QStringLiteral("pause");
    case SessionEvent::resume:
        return QStringLiteral("resume");
    case SessionEvent::disconnect:
        return QStringLiteral("disconnect");
    case SessionEvent::reconnect:
        return QStringLiteral("reconnect");
    case SessionEvent::stop:
        return QStringLiteral("stop");
    case SessionEvent::inputsClosed:
        return QStringLiteral("inputsClosed");
    case SessionEvent::finalized:
        return QStringLiteral("finalized");
    case SessionEvent::fail:
        return QStringLiteral("fail");
    }
    // Reached only by a value outside the enumerators, for which behaviour is undefined.
    Q_UNREACHABLE();
}

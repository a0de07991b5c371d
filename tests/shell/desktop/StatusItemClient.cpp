/*
 * Each request runs gdbus as a child process and takes its printed reply as plain text, which
 * click() then searches with regular expressions. A click needs three calls in order: the Menu
 * property gives the menu's object path, the layout read there gives the row's id, and the event
 * is sent to that id.
 */
#include "StatusItemClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

QString StatusItemClient::call(const QStringList &arguments) const
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                QStringList { QStringLiteral("call"), QStringLiteral("--session"),
                              QStringLiteral("--dest"), m_item }
                    + arguments);
    // The tray host answers in this process: keep its loop turning.
    QElapsedTimer timer;
    timer.start();
    // Blocking on the child here would stop this process from answering the bus, and gdbus would
    // wait for a reply that cannot come. The loop gives up after 20 seconds.
    while (gdbus.state() != QProcess::NotRunning && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (gdbus.state() != QProcess::NotRunning) {
        gdbus.kill();
        gdbus.waitForFinished();
    }
    // Errors that gdbus prints go to the other stream, so a failed call looks like an empty reply.
    return QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
}

QString StatusItemClient::property(const QString &name) const
{
    return call({ QStringLiteral("--object-path"), QStringLiteral("/StatusNotifierItem"),
                  QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                  QStringLiteral("org.kde.StatusNotifierItem"), name });
}

void StatusItemClient::activate()
{
    call({ QStringLiteral("--object-path"), QStringLiteral("/StatusNotifierItem"),
           QStringLiteral("--method"), QStringLiteral("org.kde.StatusNotifierItem.Activate"),
           QStringLiteral("0"), QStringLiteral("0") });
}

bool StatusItemClient::click(const QString &label)
{
    const QString menuPath = QRegularExpression(QStringLiteral("objectpath '([^']+)'"))
                                 .match(property(QStringLiteral("Menu")))
                                 .captured(1);
    if (menuPath.isEmpty())
        return false;
    // Parent 0 with depth -1 asks for the whole menu. The layout is kept before the search, so it
    // can still be read when no row matches.
    m_layout = call({ QStringLiteral("--object-path"), menuPath, QStringLiteral("--method"),
                      QStringLiteral("com.canonical.dbusmenu.GetLayout"), QStringLiteral("0"),
                      QStringLiteral("int32 -1"), QStringLiteral("@as []") });
    // For a row printed as (5, {'label': <'Quit'>}, the capture is 5. Stopping at the closing
    // brace keeps the id and label from different rows apart.
    const auto row = QRegularExpression(QStringLiteral("\\((\\d+), \\{[^}]*'label': <'")
                                        + QRegularExpression::escape(label) + QStringLiteral("'>"))
                         .match(m_layout);
    if (!row.hasMatch())
        return false;
    call({ QStringLiteral("--object-path"), menuPath, QStringLiteral("--method"),
           QStringLiteral("com.canonical.dbusmenu.Event"), row.captured(1),
           QStringLiteral("clicked"), QStringLiteral("<0>"), QStringLiteral("0") });
    return true;
}

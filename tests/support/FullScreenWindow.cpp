/*
 * Runs a player on a generated colour and polls the desktop until its window is full screen.
 * start() asks one tool for the window id and another for its state, both through output(). That
 * helper turns a failed query into an empty string, which simply leads to another round. The
 * destructor ends the player if it still runs.
 */
#include "FullScreenWindow.h"

#include "DesktopProcess.h"

#include <QDeadlineTimer>

namespace {

QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start and one that takes over five seconds both give an empty string.
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace

FullScreenWindow::~FullScreenWindow()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished();
}

std::expected<QString, QString> FullScreenWindow::start(const QProcessEnvironment &environment)
{
    // The mask removes the alpha byte, so 0xff30c050 is written as 30c050, padded to six digits.
    const QString source = QStringLiteral("color=c=0x%1:s=320x240:r=5")
                               .arg(colour & 0xffffff, 6, 16, QLatin1Char('0'));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    endWithTest(m_process);
    m_process.start(QStringLiteral("ffplay"),
                    { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-fs"),
                      QStringLiteral("-an"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), source });
    if (!m_process.waitForStarted())
        return std::unexpected(QStringLiteral("ffplay is missing: scripts/install-deps"));
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        const QString window = output(QStringLiteral("xdotool"),
                                      { QStringLiteral("search"), QStringLiteral("--all"),
                                        QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                        QString::number(m_process.processId()),
                                        QStringLiteral("--class"), QStringLiteral("ffplay") })
                                   .section(QLatin1Char('\n'), 0, 0);
        // A window can be visible before it is full screen, so its id alone is not enough.
        if (!window.isEmpty()
            && output(QStringLiteral("xprop"),
                      { QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE") })
                   .contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")))
            return window;
        // Doubles as the pause between rounds and ends the loop early if the player exits.
        if (m_process.waitForFinished(100))
            break;
    }
    return std::unexpected(QStringLiteral("ffplay did not come up full screen: ")
                           + QString::fromLocal8Bit(m_process.readAll()));
}

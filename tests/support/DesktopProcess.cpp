#include "DesktopProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

void endWithTest(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void endWithTestAsGroup(QProcess &process)
{
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

void endGroup(qint64 leader)
{
    if (leader > 0)
        ::kill(-static_cast<pid_t>(leader), SIGKILL);
}

namespace {

// The stock configuration without its Ctrl+Alt key bindings, written once
// per test process; Alt+F4 and the mouse bindings stay.
QString configurationWithoutCtrlAltBindings()
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rc.xml"));
    if (QFile::exists(path))
        return path;
    QFile stock(QStringLiteral("/etc/xdg/openbox/rc.xml"));
    if (!folder.isValid() || !stock.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(stock.readAll());
    text.replace(QRegularExpression(QStringLiteral("<keybind key=\"C-A-[^\"]*\">.*?</keybind>"),
                                    QRegularExpression::DotMatchesEverythingOption),
                 QString());
    QFile written(path);
    if (!written.open(QIODevice::WriteOnly) || written.write(text.toUtf8()) < 0)
        return {};
    return path;
}

} // namespace

std::expected<void, QString> startTestWindowManager(QProcess &process)
{
    const QString configuration = configurationWithoutCtrlAltBindings();
    if (configuration.isEmpty())
        return std::unexpected(QStringLiteral("no Openbox configuration to start from"));
    endWithTest(process);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(
        QStringLiteral("openbox"),
        { QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), configuration });
    if (!process.waitForStarted())
        return std::unexpected(QStringLiteral("openbox is missing: scripts/install-deps"));
    // The root window keeps naming a window manager that has gone: wait for
    // this one to announce itself.
    const QByteArray announced = "= " + QByteArray::number(process.processId());
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    { QStringLiteral("-root"), QStringLiteral("_OPENBOX_PID") });
        if (xprop.waitForFinished(5000)
            && xprop.readAllStandardOutput().trimmed().endsWith(announced))
            return {};
        if (process.waitForFinished(50))
            break;
    }
    return std::unexpected(QStringLiteral("openbox did not come up (%1): %2")
                               .arg(process.state() == QProcess::NotRunning
                                        ? QStringLiteral("ended")
                                        : QStringLiteral("running"),
                                    QString::fromLocal8Bit(process.readAll())));
}

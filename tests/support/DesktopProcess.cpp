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

// Whether the window manager named on the root is up: Openbox names its
// process, others a window of theirs that goes with them.
bool announced(TestWindowManager kind, qint64 pid)
{
    const auto output = [](const QStringList &arguments) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), arguments);
        return xprop.waitForFinished(5000) ? xprop.readAllStandardOutput().trimmed() : QByteArray();
    };
    if (kind != TestWindowManager::xfwm4)
        return output({ QStringLiteral("-root"), QStringLiteral("_OPENBOX_PID") })
            .endsWith("= " + QByteArray::number(pid));
    const QByteArray check = output({ QStringLiteral("-root"), QStringLiteral("-notype"),
                                      QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
    const qsizetype id = check.lastIndexOf(' ');
    return id > 0
        && output({ QStringLiteral("-id"), QString::fromLatin1(check.mid(id + 1)),
                    QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME") })
               .endsWith("\"Xfwm4\"");
}

} // namespace

std::expected<void, QString> startTestWindowManager(QProcess &process, TestWindowManager kind)
{
    QString program = QStringLiteral("openbox");
    QStringList arguments { QStringLiteral("--sm-disable") };
    if (kind == TestWindowManager::openbox) {
        const QString configuration = configurationWithoutCtrlAltBindings();
        if (configuration.isEmpty())
            return std::unexpected(QStringLiteral("no Openbox configuration to start from"));
        arguments << QStringLiteral("--config-file") << configuration;
    } else if (kind == TestWindowManager::xfwm4) {
        program = QStringLiteral("xfwm4");
        arguments = { QStringLiteral("--compositor=off"), QStringLiteral("--sm-client-disable") };
    }
    // The X server outlives each test, and a window manager starts on the
    // desktop the root names, as when it restarts within a session: a test
    // starts on the first desktop, as after a login. A root that names none
    // yet is no news: xprop's word about it is dropped.
    QProcess clearDesktop;
    clearDesktop.setStandardErrorFile(QProcess::nullDevice());
    clearDesktop.start(QStringLiteral("xprop"),
                       { QStringLiteral("-root"), QStringLiteral("-remove"),
                         QStringLiteral("_NET_CURRENT_DESKTOP") });
    clearDesktop.waitForFinished();
    endWithTest(process);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return std::unexpected(program + QStringLiteral(" is missing: scripts/install-deps"));
    // The root window keeps naming a window manager that has gone: wait for
    // this one to announce itself.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (announced(kind, process.processId()))
            return {};
        if (process.waitForFinished(50))
            break;
    }
    return std::unexpected(QStringLiteral("%1 did not come up (%2): %3")
                               .arg(program,
                                    process.state() == QProcess::NotRunning
                                        ? QStringLiteral("ended")
                                        : QStringLiteral("running"),
                                    QString::fromLocal8Bit(process.readAll())));
}

#include "DesktopProcess.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>

void endWithTest(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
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

bool startTestWindowManager(QProcess &process)
{
    const QString configuration = configurationWithoutCtrlAltBindings();
    if (configuration.isEmpty())
        return false;
    endWithTest(process);
    process.start(
        QStringLiteral("openbox"),
        { QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), configuration });
    return process.waitForStarted();
}

// Runs the fake backend by hand, so the app can be tried end to end against
// http://127.0.0.1:PORT without a real backend.

#include "FakeBackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Keeps the sign-ins of this stand-in across its starts in `path`, as
// hashes of the tokens: a restarted stand-in on the same origin still takes
// the tokens the app stored for it.
void rememberTokens(FakeBackend &backend, const QString &path)
{
    QFile stored(path);
    // On a first start there is no file, and the backend simply begins without stored tokens. At
    // most 1,048,576 bytes are read; content that does not parse gives an empty object and adds
    // nothing.
    if (stored.open(QIODevice::ReadOnly))
        backend.acceptTokens(QJsonDocument::fromJson(stored.read(1 << 20)).object());
    // The path is copied because the callback outlives this function's parameter. The backend is
    // held by reference, which works because it owns the callback and so lives at least as long.
    backend.tokensChanged = [&backend, path] {
        // Each change writes the full set again. The target is replaced only by commit, so a
        // failed write leaves the previous file intact; the backend then prints a warning and
        // keeps running.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(QJsonDocument(backend.tokens()).toJson(QJsonDocument::Compact)) < 0
            || !file.commit())
            QTextStream(stderr) << "tesrano-fake-backend: cannot write " << path << "\n";
    };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tesrano-fake-backend"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A loopback stand-in for the Tesrano backend."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("8787"));
    const QCommandLineOption fixtureOption(QStringLiteral("fixture"),
                                           QStringLiteral("Issue synthetic test accounts."));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Demo mode: a placeholder line for each second of speech on each track, "
                       "and short demo answers, all saying they come from this stand-in."));
    const QCommandLineOption portFileOption(
        QStringLiteral("port-file"),
        QStringLiteral("Write the port listened on to this file once listening."),
        QStringLiteral("path"));
    parser.addOption(portOption);
    parser.addOption(fixtureOption);
    parser.addOption(demoOption);
    const QCommandLineOption rememberOption(
        QStringLiteral("remember"),
        QStringLiteral("Keep the sign-ins across starts in this file (hashes of the tokens)."),
        QStringLiteral("path"));
    parser.addOption(portFileOption);
    parser.addOption(rememberOption);
    // Handles --help and unknown options by ending the process itself, so the code below sees only
    // arguments that parsed.
    parser.process(app);

    bool valid = false;
    const uint port = parser.value(portOption).toUInt(&valid);
    QTextStream err(stderr);
    // The range is tested before the cast to 16 bits further down, which would turn 65536 into 0
    // and quietly pick any free port. Bad usage ends with 2, failures at run time with 1.
    if (!valid || port > 65535) {
        err << "tesrano-fake-backend: --port takes a number from 0 to 65535\n";
        return 2;
    }
    FakeBackend backend;
    backend.account().fixture = parser.isSet(fixtureOption);
    if (parser.isSet(demoOption)) {
        backend.liveBehaviour().demoTranscript = true;
        backend.setAnswerText(QStringLiteral(
            "This is a short demo answer from the local stand-in backend. A real backend would "
            "suggest an answer to the question here."));
    } else {
        backend.liveBehaviour().transcriptEveryFrames = 50;
    }
    backend.setStreamGap(0.05);
    // Done before listening, so the first request already meets the stored tokens.
    if (parser.isSet(rememberOption))
        rememberTokens(backend, parser.value(rememberOption));
    if (!backend.listen(static_cast<quint16>(port))) {
        err << "tesrano-fake-backend: cannot listen on port " << port << "\n";
        return 1;
    }
    // Written after listen, because with --port 0 the real number is known only then. The file
    // appears complete or not at all, so a script waiting for it cannot read half a number.
    if (parser.isSet(portFileOption)) {
        QSaveFile file(parser.value(portFileOption));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(backend.port())) < 0
            || !file.commit()) {
            err << "tesrano-fake-backend: cannot write the port file\n";
            return 1;
        }
    }
    // Qt::endl flushes, so a program reading this output through a pipe gets the address before
    // the event loop starts.
    QTextStream(stdout) << "tesrano-fake-backend listening on " << backend.origin() << Qt::endl;
    return app.exec();
}

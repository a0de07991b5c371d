/*
 * Works out from the command line and the environment whether a start runs, prints or is refused,
 * and which preview settings it carries. LaunchInputs::read takes the command and its message from
 * commandOf, then looks up the preview settings itself, whatever the command turned out to be. The
 * separate launchFace picks where a launch ends from two visibility flags.
 */
#include "shell/LaunchInputs.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <tuple>
#include <utility>

namespace {

// Accepts just these four spellings, in lower case; no value lets the caller tell an unreadable
// text from an explicit false.
std::optional<bool> flag(const QString &text)
{
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// What the options ask for, and what it prints. A start that asks for
// anything it does not know is refused whole: a mistyped option never
// starts the app, nor hands a link to the running one.
std::pair<LaunchCommand, QString> commandOf(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tesrano: a live transcript and suggested answers for spoken "
                       "conversations."));
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
                                  QStringLiteral("Shows these options and exits."));
    const QCommandLineOption version({ QStringLiteral("v"), QStringLiteral("version") },
                                     QStringLiteral("Shows the version and exits."));
    // Its folder is the argument after it, which may be missing: the parser
    // reads it as a flag, and the folder is looked up beside it.
    const QCommandLineOption render(
        QStringLiteral("render-previews"),
        QStringLiteral("Renders the preview images into the folder that follows, then quits; "
                       "without a folder, runs in preview mode."));
    parser.addOptions({ help, version, render });
    parser.addPositionalArgument(
        QStringLiteral("links"),
        QStringLiteral("Links of the app's own scheme to open, after \"--\" as the desktop "
                       "passes them."),
        QStringLiteral("[-- links...]"));
    // Unlike process, parse only reports an error, so the caller decides what to print and how to
    // exit. The parser stops reading options at "--", so a link such as "-x" after it causes no
    // refusal.
    if (!parser.parse(arguments))
        return { LaunchCommand::refuse,
                 QStringLiteral("tesrano: %1 See tesrano --help.").arg(parser.errorText()) };
    // Help wins over version when both are given; an unknown option beside either has already been
    // refused above.
    if (parser.isSet(help))
        return { LaunchCommand::help, parser.helpText() };
    if (parser.isSet(version))
        return { LaunchCommand::version,
                 QStringLiteral("tesrano %1\n").arg(QCoreApplication::applicationVersion()) };
    return { LaunchCommand::run, {} };
}

} // namespace

LaunchInputs LaunchInputs::read(const QStringList &arguments,
                                const QProcessEnvironment &environment)
{
    const QString renderFlag = QStringLiteral("--render-previews");
    const QString directory = environment.value(QStringLiteral("TESRANO_PREVIEW_DIRECTORY"));
    const qsizetype separator = arguments.indexOf(QStringLiteral("--"));
    // Without this cut, a link reading "--render-previews" after the separator would switch
    // preview mode on.
    const QStringList options = separator < 0 ? arguments : arguments.first(separator);
    const qsizetype flagAt = options.indexOf(renderFlag);

    LaunchInputs inputs;
    std::tie(inputs.command, inputs.message) = commandOf(arguments);
    // An unset variable gives an empty text, which flag cannot read, so it counts as false.
    inputs.onboardingPreview
        = flag(environment.value(QStringLiteral("TESRANO_ONBOARDING_PREVIEW"))).value_or(false);
    inputs.preview = flagAt >= 0 || !directory.isEmpty() || inputs.onboardingPreview;
    // In "tesrano --render-previews out" the flag is at 1 and the folder at 2. In "tesrano
    // --render-previews -- x" options holds two entries, so index 2 is out of range and no folder
    // is set.
    if (!directory.isEmpty())
        inputs.previewOutput = directory;
    else if (flagAt >= 0 && flagAt + 1 < options.size())
        inputs.previewOutput = options.at(flagAt + 1);
    return inputs;
}

QString toString(LaunchFace face)
{
    switch (face) {
    case LaunchFace::workspace:
        return QStringLiteral("workspace");
    case LaunchFace::panel:
        return QStringLiteral("panel");
    }
    return {};
}

std::optional<LaunchFace> launchFaceFromString(const QString &text)
{
    for (const LaunchFace face : { LaunchFace::workspace, LaunchFace::panel }) {
        if (toString(face) == text)
            return face;
    }
    return std::nullopt;
}

LaunchFace launchFace(bool tutorialVisible, bool permissionSetupVisible)
{
    return tutorialVisible || permissionSetupVisible ? LaunchFace::workspace : LaunchFace::panel;
}

#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// What a start asks for: to run the app, or only to print and exit.
enum class LaunchCommand {
    run,
    // The options, on standard output; exit status 0.
    help,
    // The program's version, on standard output; exit status 0.
    version,
    // An option the program does not know: one line on standard error, exit
    // status 2, and the app neither starts nor hands anything to a running one.
    refuse,
};

// The inputs of a start: its command line, and the preview inputs: the
// "--render-previews" argument and the environment variables
// TESRANO_PREVIEW_DIRECTORY (a folder) and TESRANO_ONBOARDING_PREVIEW
// ("true"/"1" or "false"/"0"). An empty folder or a flag that is neither
// counts as absent. Only what stands before "--" is read as options: what
// follows are links, which any local program can hand to the app.
struct LaunchInputs {
    LaunchCommand command = LaunchCommand::run;
    // What the command prints: the help or the version (with its line
    // break), or the line saying why the start is refused (without one).
    QString message;
    bool preview = false;
    // The guide opens at its welcome step in English, under its own title.
    bool onboardingPreview = false;
    // Where the preview images go: the environment's folder first, else the
    // argument after "--render-previews" (absent when it is the last one).
    std::optional<QString> previewOutput;

    // `arguments` start with the program; the version printed is the
    // application's.
    static LaunchInputs read(const QStringList &arguments, const QProcessEnvironment &environment);
};

// Where a finished launch leaves the user: the main window in front while
// the guide or the audio setup must show, otherwise the panel.
enum class LaunchFace { workspace, panel };

QString toString(LaunchFace face);
std::optional<LaunchFace> launchFaceFromString(const QString &text);
LaunchFace launchFace(bool tutorialVisible, bool permissionSetupVisible);

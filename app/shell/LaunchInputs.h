#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// The preview inputs of a start: the "--render-previews" argument and the
// environment variables TESRANO_PREVIEW_DIRECTORY (a folder) and
// TESRANO_ONBOARDING_PREVIEW ("true"/"1" or "false"/"0"). An empty folder
// or a flag that is neither counts as absent.
struct LaunchInputs {
    bool preview = false;
    // The guide opens at its welcome step in English, under its own title.
    bool onboardingPreview = false;
    // Where the preview images go: the environment's folder first, else the
    // argument after "--render-previews" (absent when it is the last one).
    std::optional<QString> previewOutput;

    static LaunchInputs read(const QStringList &arguments, const QProcessEnvironment &environment);
};

// Where a finished launch leaves the user: the main window in front while
// the guide or the audio setup must show, otherwise the panel.
enum class LaunchFace { workspace, panel };

QString toString(LaunchFace face);
std::optional<LaunchFace> launchFaceFromString(const QString &text);
LaunchFace launchFace(bool tutorialVisible, bool permissionSetupVisible);

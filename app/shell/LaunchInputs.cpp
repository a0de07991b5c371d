#include "shell/LaunchInputs.h"

namespace {

std::optional<bool> flag(const QString &text)
{
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace

LaunchInputs LaunchInputs::read(const QStringList &arguments,
                                const QProcessEnvironment &environment)
{
    const QString renderFlag = QStringLiteral("--render-previews");
    const QString directory = environment.value(QStringLiteral("TESRANO_PREVIEW_DIRECTORY"));
    // Only options count: what follows "--" are links, which any local
    // program can hand to the app.
    const qsizetype separator = arguments.indexOf(QStringLiteral("--"));
    const QStringList options = separator < 0 ? arguments : arguments.first(separator);
    const qsizetype flagAt = options.indexOf(renderFlag);

    LaunchInputs inputs;
    inputs.onboardingPreview
        = flag(environment.value(QStringLiteral("TESRANO_ONBOARDING_PREVIEW"))).value_or(false);
    inputs.preview = flagAt >= 0 || !directory.isEmpty() || inputs.onboardingPreview;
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

// The command and the preview inputs of a start, and where a finished launch
// leaves the user.

#include "shell/LaunchInputs.h"
#include "shell/LaunchArguments.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The arguments hold the program name as their first entry, because the test hands them to
// LaunchInputs::read as they stand.
struct InputsCase {
    // Goes unchanged into the generated test's name, so it may hold only letters, digits and
    // underscores, and no two rows may share one; GoogleTest refuses the suite otherwise.
    const char *name;
    QStringList arguments;
    std::map<QString, QString> environment;
    bool preview;
    // Where a row expects true here it expects preview to be true as well, with no output: the
    // onboarding variable alone is enough to make the start a preview.
    bool onboardingPreview;
    // Absent differs from empty: a row that expects std::nullopt fails if read() gives back an
    // empty path.
    std::optional<QString> output;
};

// GoogleTest finds this overload through the argument's type and prints the row's name with it;
// without it the struct would appear as raw bytes.
void PrintTo(const InputsCase &row, std::ostream *out)
{
    *out << row.name;
}

class LaunchInputsTest : public ::testing::TestWithParam<InputsCase> { };

QString program()
{
    return QStringLiteral("tesrano");
}

QString renderFlag()
{
    return QStringLiteral("--render-previews");
}

QString directoryVariable()
{
    return QStringLiteral("TESRANO_PREVIEW_DIRECTORY");
}

QString onboardingVariable()
{
    return QStringLiteral("TESRANO_ONBOARDING_PREVIEW");
}

} // namespace

TEST_P(LaunchInputsTest, inputsGiveThePreviewModeAndItsOutput)
{
    const InputsCase &row = GetParam();
    // Holds only the row's variables, so a preview variable exported where the tests run has no
    // say in the result.
    QProcessEnvironment environment;
    for (const auto &[name, value] : row.environment)
        environment.insert(name, value);
    const LaunchInputs inputs = LaunchInputs::read(row.arguments, environment);
    EXPECT_EQ(inputs.preview, row.preview);
    EXPECT_EQ(inputs.onboardingPreview, row.onboardingPreview);
    EXPECT_EQ(inputs.previewOutput, row.output);
}

// The folder variable beats the argument: with /tmp/argument on the command line and
// /tmp/environment in the variable, the output is /tmp/environment. An empty variable counts as
// not set, so alone it does not even turn the preview on. The render flag does turn it on without
// a folder, and then the output stays absent. For onboarding, "true" and "1" switch it on, while
// "false" and "yes please" leave a plain start.
INSTANTIATE_TEST_SUITE_P(
    Rows, LaunchInputsTest,
    ::testing::Values(
        InputsCase { "plain_start_is_no_preview", { program() }, {}, false, false, std::nullopt },
        InputsCase { "render_flag_with_folder",
                     { program(), renderFlag(), QStringLiteral("/tmp/out") },
                     {},
                     true,
                     false,
                     QStringLiteral("/tmp/out") },
        InputsCase { "render_flag_as_last_argument_is_preview_without_output",
                     { program(), renderFlag() },
                     {},
                     true,
                     false,
                     std::nullopt },
        InputsCase { "environment_folder_wins_over_the_argument",
                     { program(), renderFlag(), QStringLiteral("/tmp/argument") },
                     { { directoryVariable(), QStringLiteral("/tmp/environment") } },
                     true,
                     false,
                     QStringLiteral("/tmp/environment") },
        InputsCase { "empty_environment_folder_counts_as_absent",
                     { program() },
                     { { directoryVariable(), QString() } },
                     false,
                     false,
                     std::nullopt },
        InputsCase { "onboarding_true",
                     { program() },
                     { { onboardingVariable(), QStringLiteral("true") } },
                     true,
                     true,
                     std::nullopt },
        InputsCase { "onboarding_one",
                     { program() },
                     { { onboardingVariable(), QStringLiteral("1") } },
                     true,
                     true,
                     std::nullopt },
        InputsCase { "onboarding_false",
                     { program() },
                     { { onboardingVariable(), QStringLiteral("false") } },
                     false,
                     false,
                     std::nullopt },
        InputsCase { "onboarding_of_another_type_counts_as_absent",
                     { program() },
                     { { onboardingVariable(), QStringLiteral("yes please") } },
                     false,
                     false,
                     std::nullopt },
        InputsCase { "flag_among_the_links_is_not_an_option",
                     { program(), QStringLiteral("--"), renderFlag(), QStringLiteral("/tmp/x") },
                     {},
                     false,
                     false,
                     std::nullopt }),
    [](const ::testing::TestParamInfo<InputsCase> &info) { return std::string(info.param.name); });

TEST(LaunchFaceTest, mainWindowStaysWhileTheGuideOrTheAudioSetupMustShow)
{
    struct Row {
        bool tutorialVisible;
        bool permissionSetupVisible;
        LaunchFace face;
    };
    // The four rows are the whole truth table of two flags. Either flag alone keeps the workspace,
    // and only false with false gives the panel.
    for (const Row &row :
         { Row { true, false, LaunchFace::workspace }, Row { false, true, LaunchFace::workspace },
           Row { true, true, LaunchFace::workspace }, Row { false, false, LaunchFace::panel } }) {
        EXPECT_EQ(launchFace(row.tutorialVisible, row.permissionSetupVisible), row.face)
            << row.tutorialVisible << row.permissionSetupVisible;
        // The face must survive being written as text and read back, so a new face needs its name
        // in both functions.
        EXPECT_EQ(launchFaceFromString(toString(row.face)), row.face);
    }
}

TEST(LaunchLinksTest, linksAreWhatFollowsTheSeparatorOrWhatIsWrittenInTheAppsScheme)
{
    const QString start = QStringLiteral("com.tesrano.desktop:/auth/start?provider=google");
    // A foreign address serves on both sides of the separator: after it the address is passed on
    // as a link, before it the address is dropped, because only the app's own scheme is recognised
    // there.
    const QString other = QStringLiteral("https://example.com/");
    struct Row {
        const char *name;
        QStringList arguments;
        QStringList links;
    };
    for (const Row &row : {
             Row { "separator_passes_everything_after_it",
                   { program(), QStringLiteral("--"), other, start },
                   { other, start } },
             Row { "link_typed_without_separator", { program(), start }, { start } },
             Row { "options_and_other_arguments_are_no_links",
                   { program(), renderFlag(), QStringLiteral("/tmp/out"), other },
                   {} },
             Row { "plain_start_has_no_links", { program() }, {} },
         }) {
        // The order counts in this comparison: the links come back as they were typed, so other
        // stands before start in the first row.
        EXPECT_EQ(LaunchArguments::links(row.arguments), row.links) << row.name;
    }
}

TEST(LaunchCommandTest, optionsBeforeTheSeparatorChooseToRunToPrintOrToRefuse)
{
    // The version is a static property of the application and needs no application object. It has
    // to be set before read() runs, as the version rows expect "tesrano 7.3" in the message, and
    // it stays set for later tests in the same process.
    QCoreApplication::setApplicationVersion(QStringLiteral("7.3"));
    // Carries the word "secret" in its query so that the last check can tell whether a refusal
    // repeated any of the link.
    const QString link = QStringLiteral("com.tesrano.desktop:/auth/callback?code=secret");
    struct Row {
        const char *name;
        QStringList arguments;
        LaunchCommand command;
        // What the printed text holds; every refusal is one line naming the option.
        QStringList says;
    };
    // An unknown option wins over a known one: --help with --bogus is refused. So is a value given
    // to a plain flag, as in --version=2. The same words after the separator are links, so "--
    // --help --bogus" runs. A near miss such as --render-preview is refused too, and not taken as
    // short for --render-previews. Unknown options are quoted without their dashes, while the flag
    // given a value keeps them.
    for (const Row &row : {
             Row { "plain_start", { program() }, LaunchCommand::run, {} },
             Row { "desktop_entry_with_a_link",
                   { program(), QStringLiteral("--"), link },
                   LaunchCommand::run,
                   {} },
             Row { "link_typed_without_separator",
                   { program(), QStringLiteral("com.tesrano.desktop:/auth/start") },
                   LaunchCommand::run,
                   {} },
             Row { "options_after_the_separator_are_links",
                   { program(), QStringLiteral("--"), QStringLiteral("--help"),
                     QStringLiteral("--bogus") },
                   LaunchCommand::run,
                   {} },
             Row { "render_flag_with_folder",
                   { program(), renderFlag(), QStringLiteral("/tmp/out") },
                   LaunchCommand::run,
                   {} },
             Row { "render_flag_last", { program(), renderFlag() }, LaunchCommand::run, {} },
             Row { "help",
                   { program(), QStringLiteral("--help") },
                   LaunchCommand::help,
                   { QStringLiteral("--help"), QStringLiteral("--version"), renderFlag(),
                     QStringLiteral("-- links") } },
             Row { "help_short", { program(), QStringLiteral("-h") }, LaunchCommand::help, {} },
             Row { "help_with_a_link",
                   { program(), QStringLiteral("--help"), QStringLiteral("--"), link },
                   LaunchCommand::help,
                   {} },
             Row { "version",
                   { program(), QStringLiteral("--version") },
                   LaunchCommand::version,
                   { QStringLiteral("tesrano 7.3\n") } },
             Row { "version_short",
                   { program(), QStringLiteral("-v") },
                   LaunchCommand::version,
                   { QStringLiteral("tesrano 7.3\n") } },
             Row { "unknown_long_option",
                   { program(), QStringLiteral("--bogus") },
                   LaunchCommand::refuse,
                   { QStringLiteral("'bogus'"), QStringLiteral("--help") } },
             Row { "unknown_short_option",
                   { program(), QStringLiteral("-x") },
                   LaunchCommand::refuse,
                   { QStringLiteral("'x'") } },
             Row { "unknown_option_beside_a_link",
                   { program(), QStringLiteral("--bogus"), QStringLiteral("--"), link },
                   LaunchCommand::refuse,
                   { QStringLiteral("'bogus'") } },
             Row { "unknown_option_beside_help",
                   { program(), QStringLiteral("--help"), QStringLiteral("--bogus") },
                   LaunchCommand::refuse,
                   { QStringLiteral("'bogus'") } },
             Row { "a_value_for_a_flag",
                   { program(), QStringLiteral("--version=2") },
                   LaunchCommand::refuse,
                   { QStringLiteral("'--version'") } },
             Row { "render_flag_misspelt",
                   { program(), QStringLiteral("--render-preview"), QStringLiteral("/tmp/out") },
                   LaunchCommand::refuse,
                   { QStringLiteral("'render-preview'") } },
         }) {
        // The empty environment leaves the command line as the only input, so no preview variable
        // can affect the outcome.
        const LaunchInputs inputs = LaunchInputs::read(row.arguments, QProcessEnvironment());
        EXPECT_EQ(inputs.command, row.command) << row.name;
        // An empty list checks nothing about the text: help_short and help_with_a_link compare the
        // command alone.
        for (const QString &said : row.says)
            EXPECT_TRUE(inputs.message.contains(said))
                << row.name << ": " << inputs.message.toStdString();
        // A start that runs has nothing to print, so text here would mean that a refusal or a help
        // page was built and then not acted on.
        if (row.command == LaunchCommand::run) {
            EXPECT_TRUE(inputs.message.isEmpty()) << row.name;
        }
        if (row.command == LaunchCommand::refuse) {
            // The program's name leads the line, as is usual for command-line errors, so the user
            // can tell who refused.
            EXPECT_TRUE(inputs.message.startsWith(QStringLiteral("tesrano: "))) << row.name;
            EXPECT_FALSE(inputs.message.contains(QLatin1Char('\n'))) << row.name;
            // Matters for unknown_option_beside_a_link, the refused row that carries the link: the
            // message may name 'bogus' but must not echo the other arguments, since a callback
            // link holds a sign-in code.
            EXPECT_FALSE(inputs.message.contains(QStringLiteral("secret")))
                << row.name << ": a link is never written out";
        }
    }
}

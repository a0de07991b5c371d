// Whether a start can reach a graphical platform before the application
// object is made.

#include "shell/GraphicalSession.h"

#include "CaseName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Rows are filled by position, so the order of the fields must match the table below. The
// arguments leave out the program name, which the test puts in front.
struct SessionCase {
    const char *name;
    QStringList arguments;
    std::map<QString, QString> environment;
    // A socket file named so in the runtime folder.
    QString socket;
    bool reachable;
};

class GraphicalSessionTest : public testing::TestWithParam<SessionCase> { };

TEST_P(GraphicalSessionTest, findsADisplayOrAPlatformTheUserChose)
{
    const SessionCase &row = GetParam();
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Starts empty instead of copying the environment of the test run, so a DISPLAY set on the
    // machine cannot turn an expected false into true.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const auto &[name, value] : row.environment)
        environment.insert(name, value);
    if (!row.socket.isEmpty()) {
        // A plain empty file is enough: the wayland-0 row expects true though nobody listens on
        // it, so the answer has to come from the file's presence and not from a connection.
        QFile socket(QDir(runtime.path()).filePath(row.socket));
        ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    }
    QStringList arguments { QStringLiteral("tesrano") };
    arguments.append(row.arguments);
    EXPECT_EQ(GraphicalSession::reachable(arguments, environment), row.reachable);
}

// Stands after -platform in the last row. A reader that went on past the separator would take it
// for the platform's name and answer true.
const QString link = QStringLiteral("com.tesrano.desktop:/auth/start");

// Empty values count as unset: DISPLAY and WAYLAND_DISPLAY both present but empty give false. With
// neither set and no platform chosen, the socket's name decides: wayland-0 gives true, wayland-1
// gives false.
INSTANTIATE_TEST_SUITE_P(
    GraphicalSession, GraphicalSessionTest,
    testing::Values(
        SessionCase { "a text console has none", {}, {}, {}, false },
        SessionCase {
            "x11", {}, { { QStringLiteral("DISPLAY"), QStringLiteral(":0") } }, {}, true },
        SessionCase { "an empty display is none",
                      {},
                      { { QStringLiteral("DISPLAY"), QString() },
                        { QStringLiteral("WAYLAND_DISPLAY"), QString() } },
                      {},
                      false },
        SessionCase { "wayland without x11",
                      {},
                      { { QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-1") } },
                      {},
                      true },
        SessionCase { "wayland's default socket", {}, {}, QStringLiteral("wayland-0"), true },
        SessionCase {
            "another socket is not the default", {}, {}, QStringLiteral("wayland-1"), false },
        SessionCase { "a platform chosen in the environment",
                      {},
                      { { QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen") } },
                      {},
                      true },
        SessionCase { "a platform chosen on the command line",
                      { QStringLiteral("-platform"), QStringLiteral("offscreen") },
                      {},
                      {},
                      true },
        SessionCase { "what follows the links' separator is no option",
                      { QStringLiteral("--"), QStringLiteral("-platform"), link },
                      {},
                      {},
                      false }),
    CaseName());

} // namespace

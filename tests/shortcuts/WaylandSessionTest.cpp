/*
 * Checks which environments waylandSession() takes for a Wayland session. Each row names its
 * variables and the expected answer, and the test puts just those into a fresh
 * QProcessEnvironment, so the session the tests run in has no influence. A session type of
 * "wayland" or a non-empty WAYLAND_DISPLAY gives true. An X display on its own gives false.
 */
#include "overlay/shortcuts/SystemShortcuts.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>

namespace {

struct SessionCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> variables;
    bool wayland;
};

// googletest finds this by argument-dependent lookup, so a failing row is reported by its name
// instead of a byte dump.
void PrintTo(const SessionCase &row, std::ostream *out)
{
    *out << row.name;
}

class WaylandSessionTest : public testing::TestWithParam<SessionCase> { };

TEST_P(WaylandSessionTest, FollowsTheSessionTypeOrAWaylandDisplay)
{
    QProcessEnvironment environment;
    for (const auto &[name, value] : GetParam().variables)
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    EXPECT_EQ(waylandSession(environment), GetParam().wayland);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WaylandSessionTest,
    testing::Values(SessionCase { "X11SessionWithDisplay",
                                  { { "XDG_SESSION_TYPE", "x11" }, { "DISPLAY", ":0" } },
                                  false },
                    SessionCase { "NoSessionTypeOnlyAnXServer", { { "DISPLAY", ":0" } }, false },
                    SessionCase {
                        "WaylandSessionType", { { "XDG_SESSION_TYPE", "wayland" } }, true },
                    // A compositor started by hand sets no session type.
                    SessionCase { "WaylandDisplayWithoutSessionType",
                                  { { "WAYLAND_DISPLAY", "wayland-0" }, { "DISPLAY", ":1" } },
                                  true },
                    SessionCase { "EmptyWaylandDisplay", { { "WAYLAND_DISPLAY", "" } }, false }),
    [](const testing::TestParamInfo<SessionCase> &info) { return std::string(info.param.name); });

} // namespace

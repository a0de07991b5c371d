// Whether the screen is locked is observable: the model tells when it
// becomes locked or no longer is, by a report of a source or by the
// system's answer as the user acts, and stays quiet on reports that change
// nothing.

#include "CaseName.h"
#include "ModelFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using enum ScreenLockSource;

// changes is the number of signals the whole act must cause, and locked is the state it must end
// in. Both are needed, since a lock followed by its end leaves the same state as no report at all.
struct LockChangeCase {
    std::string name;
    std::function<void(AppModel &)> act;
    int changes;
    bool locked;
};

void PrintTo(const LockChangeCase &row, std::ostream *out)
{
    *out << row.name;
}

// The user acts in the app, and the system answers whether the screen is
// locked.
void actWithSystemSaying(AppModel &model, bool systemLocked)
{
    // Answers at once, inside the call, so the outcome can be checked as soon as whenPresent
    // returns. The flag is captured by value because the model keeps this function after the
    // helper has returned.
    model.askScreenLocked
        = [systemLocked](std::function<void(bool)> answer) { answer(systemLocked); };
    // The action is empty because just the question to the system matters here.
    model.whenPresent([] {});
}

class ScreenLockChange : public testing::TestWithParam<LockChangeCase> { };

TEST_P(ScreenLockChange, tellsOnlyWhenTheScreenBecomesLockedOrNoLongerIs)
{
    const LockChangeCase &row = GetParam();
    ModelFixture fixture;
    auto model = fixture.makeModel(true);
    QSignalSpy changes(model.get(), &AppModel::screenLockedChanged);
    std::vector<bool> seen;
    // Records what a listener reads from the model at the moment of each signal, not after the act
    // is over.
    QObject::connect(model.get(), &AppModel::screenLockedChanged, model.get(),
                     [&] { seen.push_back(model->screenLocked()); });

    row.act(*model);

    EXPECT_EQ(changes.count(), row.changes);
    EXPECT_EQ(model->screenLocked(), row.locked);
    // The model starts unlocked and each signal stands for one flip, so entry 0 must be true,
    // entry 1 false, and so on. A signal sent before the state is updated would put false at entry
    // 0.
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i % 2 == 0) << "told before the lock changed, at change " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ScreenLockChange,
    testing::Values(
        LockChangeCase { "a lock", [](AppModel &m) { m.setScreenLocked(session, true); }, 1, true },
        LockChangeCase { "an end with no lock",
                         [](AppModel &m) { m.setScreenLocked(session, false); }, 0, false },
        LockChangeCase { "a lock and its end",
                         [](AppModel &m) {
                             m.setScreenLocked(session, true);
                             m.setScreenLocked(session, false);
                         },
                         2, false },
        LockChangeCase { "a lock reported again",
                         [](AppModel &m) {
                             m.setScreenLocked(session, true);
                             m.setScreenLocked(session, true);
                         },
                         1, true },
        LockChangeCase { "a second source's lock and the first one's end",
                         [](AppModel &m) {
                             // Just the first report changes the overall state. The screen saver's
                             // lock adds to one already held, and it still holds when the
                             // session's lock ends, so one signal is expected.
                             m.setScreenLocked(session, true);
                             m.setScreenLocked(screenSaver, true);
                             m.setScreenLocked(session, false);
                         },
                         1, true },
        LockChangeCase { "a lock the system no longer confirms",
                         [](AppModel &m) {
                             // The screen saver never reports an end here. The system's answer
                             // alone removes its lock, which makes the second change.
                             m.setScreenLocked(screenSaver, true);
                             actWithSystemSaying(m, false);
                         },
                         2, false },
        LockChangeCase { "a lock the system confirms",
                         [](AppModel &m) {
                             m.setScreenLocked(screenSaver, true);
                             actWithSystemSaying(m, true);
                         },
                         1, true }),
    CaseName());

} // namespace

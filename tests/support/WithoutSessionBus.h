#pragma once

#include <QString>
#include <QStringList>

// Runs some tests of the current test executable again in a child process
// that has no session bus, so no Secret Service, and a home and data folders
// of its own. The child's tests check what the code does without a keyring;
// the parent checks that the child passed and that nothing was written to a
// file instead.
struct ProbeRun {
    bool finished = false;
    bool passed = false;
    QString output;
    // Files the child left in its home and data folders.
    QStringList written;
};

// Sets `probeVariable` in the child, which its probe tests test for, and
// runs the tests matching `gtestFilter`.
ProbeRun runWithoutSessionBus(const QString &probeVariable, const QString &gtestFilter);

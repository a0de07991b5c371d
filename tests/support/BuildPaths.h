// Where the source tree, the build and its programs are, for tests that read a
// file of the tree, write pictures or start a program of the build.
//
// The paths reach the tests through this one source, not through the compiler
// flags of every test source: a path in the flags differs in every clone, so
// each source would miss the compiler cache that makes a CI run short.
#pragma once

#include <QString>

namespace build_paths {

// A path under the source tree, relative to its root.
QString source(const QString &relative);
// A path under the build tree, relative to its root.
QString build(const QString &relative);
// A picture or another record a test leaves for a person to look at.
QString artifact(const QString &relative);
// The application itself.
QString app();
// The helper programs the tests start.
QString overlayProbe();
QString signInInstance();
QString journalWriter();
// Another program's unmanaged window (X11WindowMain.cpp).
QString x11Window();

} // namespace build_paths

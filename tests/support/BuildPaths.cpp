/*
 * Turns the TESRANO_ macros into QStrings: each must be a string literal, since the preprocessor
 * and compiler join it with its neighbours, and the relative part is appended unchecked, whether
 * or not the path exists.
 */
#include "BuildPaths.h"

namespace build_paths {

QString source(const QString &relative)
{
    return QStringLiteral(TESRANO_SOURCE_DIR "/") + relative;
}

QString build(const QString &relative)
{
    return QStringLiteral(TESRANO_BUILD_DIR "/") + relative;
}

QString artifact(const QString &relative)
{
    return build(QStringLiteral("artifacts/") + relative);
}

QString app()
{
    return QStringLiteral(TESRANO_APP);
}

QString overlayProbe()
{
    return QStringLiteral(TESRANO_OVERLAY_PROBE);
}

QString signInInstance()
{
    return QStringLiteral(TESRANO_SIGNIN_INSTANCE);
}

QString journalWriter()
{
    return QStringLiteral(TESRANO_JOURNAL_WRITER);
}

QString x11Window()
{
    return QStringLiteral(TESRANO_X11_WINDOW);
}

} // namespace build_paths

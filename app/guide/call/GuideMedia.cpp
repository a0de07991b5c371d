/*
 * Maps a participant's key to the file names of its still and loop, and chooses the folder that
 * holds them.
 */
#include "guide/call/GuideMedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace GuideMedia {

QString stillFileName(const QString &key)
{
    return key
        + (key == QStringLiteral("candidate") ? QStringLiteral(".jpg") : QStringLiteral(".png"));
}

QString videoFileName(const QString &key)
{
    return key + QStringLiteral(".mp4");
}

QString folder()
{
    // Relative to the executable, not the working directory: `share` must lie beside the
    // executable's folder.
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .absoluteFilePath(QStringLiteral("../share/tesrano/onboarding"));
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return QStringLiteral(TESRANO_GUIDE_MEDIA_SOURCE_DIR);
}

} // namespace GuideMedia

/*
 * Turns a path into checked text, and hands back the first obstacle as a sentence that names the
 * file without its folder.
 */
#include "ExperienceFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace ExperienceFile {

std::expected<QString, QString> read(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A folder or a missing path ends here, before anything is opened.
    if (!info.isFile())
        return std::unexpected(
            QStringLiteral("The file “%1” couldn’t be opened because it isn’t a regular file.")
                .arg(name));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(
            QStringLiteral("The file “%1” couldn’t be opened: %2").arg(name, file.errorString()));
    // The extra byte reveals an oversized file without loading it whole: 100,000 bytes pass, while
    // 100,001 or more come back as 100,001 and are refused below.
    const QByteArray bytes = file.read(sizeLimit + 1);
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(
            QStringLiteral("The file “%1” couldn’t be read: %2").arg(name, file.errorString()));
    if (bytes.size() > sizeLimit)
        return std::unexpected(
            QStringLiteral("The file “%1” couldn’t be opened because it is too large.").arg(name));
    // Stateless: a sequence cut off at the end is an error, not kept for more.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::unexpected(
            QStringLiteral("The file “%1” couldn’t be opened because it isn’t valid UTF-8 text.")
                .arg(name));
    // An empty file is no failure and gives an empty text.
    return text;
}

} // namespace ExperienceFile

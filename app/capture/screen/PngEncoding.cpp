/*
 * Encodes an image as PNG in memory, giving nullopt for a null image, a failed write or empty
 * output.
 */
#include "PngEncoding.h"

#include <QBuffer>

std::optional<QByteArray> encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")
        || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

#include "shell/InstanceMessage.h"

#include <QStringDecoder>

namespace InstanceMessage {

bool sendable(const QString &url)
{
    return !url.isEmpty() && !url.contains(QLatin1Char('\n')) && !url.contains(QLatin1Char('\r'));
}

QByteArray encode(const QStringList &urls)
{
    QByteArray message;
    for (const QString &url : urls) {
        if (sendable(url))
            message += url.toUtf8() + '\n';
    }
    return message + '\n';
}

Fit fit(const QStringList &urls)
{
    Fit result;
    qsizetype size = 1; // the closing line break
    for (const QString &url : urls) {
        if (url.isEmpty())
            continue;
        const qsizetype bytes = url.toUtf8().size() + 1;
        if (sendable(url) && size + bytes <= maximumBytes) {
            result.carried.append(url);
            size += bytes;
        } else {
            result.dropped.append(url);
        }
    }
    return result;
}

bool complete(const QByteArray &buffer)
{
    return buffer == "\n" || buffer.endsWith("\n\n");
}

std::optional<QStringList> decode(const QByteArray &message)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(message.first(std::max<qsizetype>(message.size() - 2, 0)));
    if (decoder.hasError())
        return std::nullopt;
    if (text.isEmpty())
        return QStringList();
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace InstanceMessage

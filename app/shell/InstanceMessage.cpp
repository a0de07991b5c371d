/*
 * Packs a start's URLs into one UTF-8 message of lines and unpacks it again. A sender needs fit
 * first, since encode itself applies no size limit, and decode expects a buffer that complete
 * accepts. The framing holds because a URL with a line break is never encoded.
 */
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
        // Counts UTF-8 bytes plus the line break, as encode writes them: a lone URL of 65534 bytes
        // just fits, since 1 + 65535 is 65536. A URL that is too long leaves size alone, so a
        // shorter one after it can still be carried.
        const qsizetype bytes = url.toUtf8().size() + 1;
        if (!sendable(url)) {
            result.dropped.append({ url, DropReason::lineBreak });
        } else if (size + bytes > maximumBytes) {
            result.dropped.append({ url, DropReason::tooLong });
        } else {
            result.carried.append(url);
            size += bytes;
        }
    }
    return result;
}

QString dropNotice(const Dropped &dropped)
{
    switch (dropped.reason) {
    case DropReason::lineBreak:
        return QStringLiteral("tesrano: a link was dropped: it holds a line break, and a start "
                              "hands over links one per line.");
    case DropReason::tooLong:
        return QStringLiteral("tesrano: a link of %1 bytes was dropped: a start hands over at "
                              "most %2 KiB of links, one per line.")
            .arg(dropped.url.toUtf8().size())
            .arg(maximumBytes / 1024);
    }
    return {};
}

bool complete(const QByteArray &buffer)
{
    return buffer == "\n" || buffer.endsWith("\n\n");
}

std::optional<QStringList> decode(const QByteArray &message)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Cuts the last URL's line break and the closing one: "a\n\n" becomes "a". A lone "\n" is one
    // byte long, so the bound at 0 keeps the length from going negative.
    const QString text = decoder.decode(message.first(std::max<qsizetype>(message.size() - 2, 0)));
    if (decoder.hasError())
        return std::nullopt;
    if (text.isEmpty())
        return QStringList();
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace InstanceMessage

// The message a later start hands the running instance: any bytes decode or
// are refused without harm, and the URLs a start can send arrive unchanged.

#include "FuzzInput.h"

#include "shell/InstanceMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    if (InstanceMessage::complete(bytes))
        (void)InstanceMessage::decode(bytes);

    QStringList sendable;
    for (const QString &url : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        if (InstanceMessage::sendable(url))
            sendable.append(url);
    }
    const QByteArray message = InstanceMessage::encode(sendable);
    if (!InstanceMessage::complete(message))
        fuzzFinding("a message is not whole");
    if (InstanceMessage::decode(message) != std::optional(sendable))
        fuzzFinding("URLs changed on their way through the channel");
    return 0;
}

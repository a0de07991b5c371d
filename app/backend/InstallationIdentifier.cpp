/*
 * Returns the stored identifier, or makes one and stores it when the item is absent or not valid
 * UTF-8. A failed read ends the call instead, so a keychain that is briefly unavailable does not
 * cause a new identity.
 */
#include "backend/InstallationIdentifier.h"

#include <QStringDecoder>
#include <QUuid>

#include <optional>

namespace {

std::optional<QString> utf8Text(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result is turned into a QString, so hasError has meaning
    // only after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

namespace InstallationIdentifier {

QString account()
{
    return QStringLiteral("installation");
}

QCoro::Task<std::expected<QString, KeychainError>> obtain(Keychain keychain)
{
    const QString item = account();
    const auto stored = co_await keychain.read(item);
    if (!stored)
        co_return std::unexpected(stored.error());
    if (*stored) {
        if (auto text = utf8Text((*stored)->bytes))
            co_return QString(*text);
    }
    const QString identifier = newIdentifier();
    // Stored before it is returned: an identifier that could not be saved would differ at the next
    // call.
    const auto written = co_await keychain.write(identifier.toUtf8(), item);
    if (!written)
        co_return std::unexpected(written.error());
    co_return QString(identifier);
}

} // namespace InstallationIdentifier

/*
 * Turns an owner string into fixed-length names by hashing it, so equal owners give equal names.
 */
#include "store/OwnerHash.h"

#include <QByteArray>

#include <openssl/sha.h>

QString ownerHash(const QString &owner)
{
    const QByteArray bytes = owner.toUtf8();
    // Sized beforehand because the hash is written straight into it.
    QByteArray digest(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char *>(bytes.constData()),
           static_cast<size_t>(bytes.size()), reinterpret_cast<unsigned char *>(digest.data()));
    return QString::fromLatin1(digest.toHex());
}

QString contentKeyAccount(const QString &owner)
{
    return QStringLiteral("content-key:") + ownerHash(owner);
}

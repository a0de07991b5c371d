/*
 * Encrypts and authenticates byte strings with AES-256-GCM through OpenSSL's EVP calls. `seal`
 * fills one buffer with nonce, ciphertext and tag, and `open` cuts the same layout apart again.
 * Both run their cipher calls as one short-circuited chain, so the first failing step ends the
 * work and yields an error value instead of partial output. No state is kept between calls.
 */
#include "store/SealedBox.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

namespace {

// Frees the cipher context on each way out, early returns included.
struct ContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

const unsigned char *bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

// The pointer holds only while the array is not resized.
unsigned char *bytesOf(QByteArray &array)
{
    return reinterpret_cast<unsigned char *>(array.data());
}

[[nodiscard]] StoreError sealFailure()
{
    return { StoreErrorKind::writeUnknown, QStringLiteral("The data could not be sealed.") };
}

// GCM reports a mismatch without its cause, so the message names the possible ones.
[[nodiscard]] StoreError openFailure()
{
    return { StoreErrorKind::cipher,
             QStringLiteral("The sealed data could not be opened: it was altered, renamed or "
                            "sealed with another key.") };
}

// EVP takes lengths as int, so longer input must be refused before the casts.
bool fitsInt(QByteArrayView view)
{
    return view.size() <= INT_MAX;
}

} // namespace

namespace SealedBox {

std::expected<QByteArray, StoreError> seal(const ContentKey &key, QByteArrayView plaintext,
                                           QByteArrayView associatedData)
{
    if (!fitsInt(plaintext) || !fitsInt(associatedData))
        return std::unexpected(sealFailure());

    // A 5-byte plaintext needs 12 + 5 + 16 = 33 bytes: nonce at 0, ciphertext at 12, tag at 17.
    QByteArray sealed(nonceSize + plaintext.size() + tagSize, '\0');
    unsigned char *nonce = bytesOf(sealed);
    unsigned char *ciphertext = nonce + nonceSize;
    unsigned char *tag = ciphertext + plaintext.size();
    // GCM loses its protection when a nonce repeats under one key, so without random bytes nothing
    // is sealed.
    if (RAND_bytes(nonce, nonceSize) != 1)
        return std::unexpected(sealFailure());

    const Context context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    // Associated data go in before the plaintext, with a null output, and the tag exists only
    // after the final call. With an empty plaintext `written` may still hold the associated data's
    // length, hence the offset 0.
    const bool ok = context
        && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
                              bytesOf(QByteArrayView(key.bytes())), nonce)
            == 1
        && (associatedData.isEmpty()
            || EVP_EncryptUpdate(context.get(), nullptr, &written, bytesOf(associatedData),
                                 static_cast<int>(associatedData.size()))
                == 1)
        && (plaintext.isEmpty()
            || EVP_EncryptUpdate(context.get(), ciphertext, &written, bytesOf(plaintext),
                                 static_cast<int>(plaintext.size()))
                == 1)
        && EVP_EncryptFinal_ex(context.get(), ciphertext + (plaintext.isEmpty() ? 0 : written),
                               &finalWritten)
            == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag) == 1;
    if (!ok)
        return std::unexpected(sealFailure());
    return sealed;
}

std::expected<QByteArray, StoreError> open(const ContentKey &key, QByteArrayView sealed,
                                           QByteArrayView associatedData)
{
    // The slices below need room for nonce and tag: 27 bytes fail here, 28 go on with an empty
    // ciphertext.
    if (sealed.size() < overhead) {
        return std::unexpected(StoreError {
            StoreErrorKind::cipher,
            QStringLiteral("The sealed data are %1 bytes long, shorter than the 28 bytes of an "
                           "empty sealed file.")
                .arg(sealed.size()) });
    }
    if (!fitsInt(sealed) || !fitsInt(associatedData))
        return std::unexpected(openFailure());

    const QByteArrayView nonce = sealed.first(nonceSize);
    const QByteArrayView ciphertext = sealed.sliced(nonceSize, sealed.size() - overhead);
    QByteArray tag = sealed.last(tagSize).toByteArray();
    QByteArray plaintext(ciphertext.size(), '\0');

    const Context context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    // The tag must be set before the final call, which compares it. Until that succeeds the
    // decrypted bytes are unverified, so they are returned only when the whole chain held.
    const bool ok = context
        && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
                              bytesOf(QByteArrayView(key.bytes())), bytesOf(nonce))
            == 1
        && (associatedData.isEmpty()
            || EVP_DecryptUpdate(context.get(), nullptr, &written, bytesOf(associatedData),
                                 static_cast<int>(associatedData.size()))
                == 1)
        && (ciphertext.isEmpty()
            || EVP_DecryptUpdate(context.get(), bytesOf(plaintext), &written, bytesOf(ciphertext),
                                 static_cast<int>(ciphertext.size()))
                == 1)
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1
        && EVP_DecryptFinal_ex(context.get(),
                               bytesOf(plaintext) + (ciphertext.isEmpty() ? 0 : written),
                               &finalWritten)
            == 1;
    if (!ok)
        return std::unexpected(openFailure());
    return plaintext;
}

} // namespace SealedBox

// Opens files the repository wrote with a reader of its own, built only from
// the file layout: 12-byte nonce, AES-256-GCM ciphertext, 16-byte tag, with the
// owner, ":" and the file name as associated data, under the key kept in the
// keyring item "content-key:" + the owner's SHA-256 in lower-case hex.

#include "StoreTestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>

#include <memory>

namespace {

// Decrypts and authenticates one file with OpenSSL directly instead of SealedBox, so a mistake
// made alike in sealing and opening cannot hide. Any failure gives an empty optional, which
// differs from an optional holding an empty text.
std::optional<QByteArray> openSealedFile(const QByteArray &file, const QByteArray &key,
                                         const QByteArray &associatedData)
{
    // 28 bytes are the nonce and the tag of an empty text. Anything shorter would make the text
    // length below negative.
    if (file.size() < 28 || key.size() != 32)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(file.constData());
    const int textLength = static_cast<int>(file.size() - 28);
    QByteArray plain(textLength, '\0');
    QByteArray tag = file.right(16);
    // The context is freed on every early return as well.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    int length = 0;
    // The order matters to OpenSSL: choose the cipher, set the nonce length, then give key and
    // nonce, which are the first 12 bytes of the file, and then feed the associated data. A null
    // output buffer marks that last update as associated data rather than ciphertext.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1
        || EVP_DecryptInit_ex(context.get(), nullptr, nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()), bytes)
            != 1
        || EVP_DecryptUpdate(context.get(), nullptr, &length,
                             reinterpret_cast<const unsigned char *>(associatedData.constData()),
                             static_cast<int>(associatedData.size()))
            != 1)
        return std::nullopt;
    // Skipped for a file of exactly 28 bytes, which has no ciphertext between nonce and tag.
    if (textLength > 0
        && EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char *>(plain.data()),
                             &length, bytes + 12, textLength)
            != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) != 1)
        return std::nullopt;
    unsigned char tail[16];
    // The tag is compared in this call. Until it succeeds the decrypted bytes are unproven, so
    // nothing is returned before it. GCM leaves no bytes for the tail, which is there because the
    // call wants a buffer.
    if (EVP_DecryptFinal_ex(context.get(), tail, &length) != 1)
        return std::nullopt;
    return plain;
}

class SealedFileReader : public StoreTest { };

TEST_F(SealedFileReader, opensTheProfileOfTheSignedOutOwner)
{
    const QString owner = QStringLiteral("local-device");
    auto repository = openOrFail(owner);
    ASSERT_TRUE(repository);
    // The text mixes characters of two and three bytes in UTF-8, so a profile stored in another
    // encoding would not read back equal.
    const CandidateProfile profile { QStringLiteral("Engineer"), QStringLiteral("Build things"),
                                     QStringLiteral("Ten years, \u00e9t\u00e9 \u2014 \u062e") };
    ASSERT_TRUE(QCoro::waitFor(repository->saveProfile(profile)).has_value());

    const QString path = folderOf(owner) + QStringLiteral("/profile.sealed");
    const QByteArray file = fileBytes(path);
    const QByteArray associatedData = QByteArrayLiteral("local-device:profile.sealed");
    // 12 for the owner, 1 for the colon and 14 for the file name make 27, which guards the literal
    // against a slip.
    ASSERT_EQ(associatedData.size(), 27);
    const auto key = storedKey(owner);
    ASSERT_TRUE(key.has_value());
    ASSERT_EQ(key->size(), 32);

    const auto plain = openSealedFile(file, *key, associatedData);
    ASSERT_TRUE(plain.has_value()) << "the reader could not open the file";
    EXPECT_EQ(file.size(), plain->size() + 28);
    // Compact JSON: no pretty printing.
    EXPECT_FALSE(plain->contains('\n'));
    // Bytes that are not a JSON object give an empty object here, and the comparisons below then
    // fail on empty strings.
    const QJsonObject object = QJsonDocument::fromJson(*plain).object();
    EXPECT_EQ(object.value(QStringLiteral("role")).toString(), profile.role);
    EXPECT_EQ(object.value(QStringLiteral("jobDescription")).toString(), profile.jobDescription);
    EXPECT_EQ(object.value(QStringLiteral("experience")).toString(), profile.experience);
}

TEST_F(SealedFileReader, opensARecordOfASignedInOwnerUnderItsUpperCaseName)
{
    const QString owner = QStringLiteral("https://api.tesrano.com:user-42");
    auto repository = openOrFail(owner);
    ASSERT_TRUE(repository);
    // Started exactly one day after the reference date of the stored times, which gives the round
    // 86400 checked below.
    SessionRecord record
        = recordStartedAt(QStringLiteral("Screening call"), utc(2001, 1, 2, 0, 0, 0));
    ASSERT_TRUE(QCoro::waitFor(repository->save(record)).has_value());

    // QUuid writes its hex digits in lower case, so the upper case of the file name has to be made
    // here.
    const QString name
        = record.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".session");
    // 36 characters of the id with its hyphens and 8 of ".session".
    ASSERT_EQ(name.size(), 44);
    // Also shows that the save left no second visible file behind, such as a temporary one.
    EXPECT_EQ(QDir(folderOf(owner)).entryList(QDir::Files), QStringList { name });

    const auto key = storedKey(owner);
    ASSERT_TRUE(key.has_value());
    const QByteArray file = fileBytes(folderOf(owner) + u'/' + name);
    // This owner contains colons itself. That does no harm, because the associated data is rebuilt
    // from its parts and compared as a whole, not split again.
    const auto plain = openSealedFile(file, *key, (owner + u':' + name).toUtf8());
    ASSERT_TRUE(plain.has_value()) << "the reader could not open the file";
    const QJsonObject object = QJsonDocument::fromJson(*plain).object();
    // The id inside the record is in upper case too, so it matches the file name without
    // conversion.
    EXPECT_EQ(object.value(QStringLiteral("id")).toString() + QStringLiteral(".session"), name);
    EXPECT_EQ(object.value(QStringLiteral("title")).toString(), record.title);
    // Seconds since 2001-01-01 00:00:00 UTC.
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("startedAt")).toDouble(), 86400.0);

    // The same bytes do not open under another file name or owner.
    EXPECT_FALSE(openSealedFile(file, *key, (owner + QStringLiteral(":profile.sealed")).toUtf8()));
    // The key is the right one, so the associated data alone is what makes this open fail.
    EXPECT_FALSE(openSealedFile(file, *key, (QStringLiteral("local-device:") + name).toUtf8()));
}

} // namespace

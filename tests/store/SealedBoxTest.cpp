/*
 * Checks that what is sealed opens again to the same bytes, and that an open with a changed nonce,
 * ciphertext, tag, length, key or associated data is refused with a cipher error. Each refusal
 * case starts from one valid sealing and changes a single input of the open, so the refusal can be
 * laid to that input. The content key is checked for its length rule and for giving different
 * bytes each time it is generated.
 */
#include "store/SealedBox.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <functional>
#include <string>

namespace {

// Gives a repeatable key of 32 equal bytes, so two calls with the same fill open each other's
// boxes and two fills stand for two different keys.
ContentKey fixedKey(char fill)
{
    return ContentKey::fromBytes(QByteArray(32, fill)).value();
}

const QByteArray associatedData = QByteArrayLiteral("local-device:profile.sealed");

TEST(SealedBox, opensWhatItSealedAndGrowsByTwentyEightBytes)
{
    // The empty text is the edge case: its sealed form is nonce and tag alone, exactly 28 bytes,
    // and must still open.
    for (const QByteArray &plaintext :
         { QByteArray(), QByteArrayLiteral("{}"), QByteArray(100'000, 'x') }) {
        const auto sealed = SealedBox::seal(fixedKey(1), plaintext, associatedData);
        ASSERT_TRUE(sealed.has_value());
        // 12 bytes of nonce in front and 16 bytes of tag behind; GCM itself does not pad, so the
        // ciphertext is as long as the text.
        EXPECT_EQ(sealed->size(), plaintext.size() + 28);
        const auto opened = SealedBox::open(fixedKey(1), *sealed, associatedData);
        ASSERT_TRUE(opened.has_value()) << opened.error().description.toStdString();
        EXPECT_EQ(*opened, plaintext);
    }
}

TEST(SealedBox, sealingTheSameBytesTwiceGivesDifferentBytes)
{
    const QByteArray plaintext = QByteArrayLiteral("{\"role\":\"\"}");
    const auto first = SealedBox::seal(fixedKey(1), plaintext, associatedData);
    const auto second = SealedBox::seal(fixedKey(1), plaintext, associatedData);
    ASSERT_TRUE(first && second);
    // The first 12 bytes are the nonce. Using one twice under the same key breaks GCM, so it has
    // to differ even for equal texts.
    EXPECT_NE(first->first(12), second->first(12));
    EXPECT_NE(*first, *second);
}

struct RefusalCase {
    std::string name;
    std::function<QByteArray(QByteArray)> alter;
    // The defaults repeat what the test seals with, so a case spells out only the input it
    // changes.
    ContentKey key = fixedKey(1);
    QByteArray associatedData = QByteArrayLiteral("local-device:profile.sealed");
};

class SealedBoxRefuses : public testing::TestWithParam<RefusalCase> { };

TEST_P(SealedBoxRefuses, withACipherError)
{
    const auto sealed
        = SealedBox::seal(fixedKey(1), QByteArrayLiteral("{\"a\":1}"), associatedData);
    ASSERT_TRUE(sealed.has_value());
    const auto opened
        = SealedBox::open(GetParam().key, GetParam().alter(*sealed), GetParam().associatedData);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().kind, StoreErrorKind::cipher);
    EXPECT_FALSE(opened.error().description.isEmpty());
}

QByteArray flipped(QByteArray bytes, qsizetype at)
{
    // A negative position counts from the end. The sealed text here is 7 + 28 = 35 bytes, so -1
    // becomes 34, the last byte of the tag.
    bytes[at < 0 ? bytes.size() + at : at] ^= 0x01;
    return bytes;
}

const auto same = [](QByteArray bytes) { return bytes; };

// Position 0 lies in the nonce, 12 is the first ciphertext byte, and 27 bytes are one short of the
// smallest possible box. The last two cases keep the key and the bytes and change the associated
// data, which shows that a file is bound to its name and its owner.
INSTANTIATE_TEST_SUITE_P(
    Cases, SealedBoxRefuses,
    testing::Values(
        RefusalCase { "alteredNonce", [](QByteArray b) { return flipped(b, 0); } },
        RefusalCase { "alteredCiphertext", [](QByteArray b) { return flipped(b, 12); } },
        RefusalCase { "alteredTag", [](QByteArray b) { return flipped(b, -1); } },
        RefusalCase { "truncatedTag", [](QByteArray b) { return b.chopped(1); } },
        RefusalCase { "emptyFile", [](QByteArray) { return QByteArray(); } },
        RefusalCase { "shorterThanNonceAndTag", [](QByteArray) { return QByteArray(27, 'a'); } },
        RefusalCase { "anotherKey", same, fixedKey(2) },
        RefusalCase {
            "anotherFileName", same, fixedKey(1),
            QByteArrayLiteral("local-device:1B4E28BA-2FA1-11D2-883F-0016D3CCA427.session") },
        RefusalCase { "anotherOwner", same, fixedKey(1),
                      QByteArrayLiteral("local-devicf:profile.sealed") }),
    CaseName());

TEST(ContentKey, refusesStoredBytesThatAreNotThirtyTwoLong)
{
    // 31 and 33 miss the length by one on either side. 16 would be a valid key length for AES-128
    // and is refused all the same.
    for (const qsizetype size : { 0, 16, 31, 33, 64 }) {
        const auto key = ContentKey::fromBytes(QByteArray(size, 'k'));
        ASSERT_FALSE(key.has_value()) << size;
        EXPECT_EQ(key.error().kind, StoreErrorKind::invalidKey);
    }
}

TEST(ContentKey, generatedKeysAreThirtyTwoFreshBytes)
{
    const auto first = ContentKey::generate();
    const auto second = ContentKey::generate();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->bytes().size(), 32);
    EXPECT_NE(first->bytes(), second->bytes());
}

} // namespace

/*
 * Pins the owner hash to fixed digests and the keyring item name to a prefix plus that hash, since
 * a change in either would make existing keys impossible to find under the new name.
 */
#include "store/OwnerHash.h"

#include <gtest/gtest.h>

namespace {

TEST(OwnerHash, isTheLowerCaseHexSha256OfTheUtf8Owner)
{
    // Digests computed independently with sha256sum.
    EXPECT_EQ(ownerHash(QStringLiteral("")),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(ownerHash(QStringLiteral("local-device")),
              QStringLiteral("4006bdea9e2d32ebb92e2807579f632a0e4a116d7af1c59d7b8b1b3600f6ec3d"));
    // The é ties the digest to the encoding: UTF-8 hashes it as two bytes, where Latin-1 would
    // hash one.
    EXPECT_EQ(ownerHash(QStringLiteral("https://api.tesrano.com:usér")),
              QStringLiteral("8c23fa9475bbcaebb6e1fb95ca1a01fcc23632a3d50521b5cc050086f9dfe1ba"));
}

TEST(OwnerHash, namesTheContentKeyItemInSeventySixCharacters)
{
    const QString account = contentKeyAccount(QStringLiteral("local-device"));
    // "content-key:" is 12 characters and a SHA-256 in hex is 64, so 12 + 64 = 76.
    EXPECT_EQ(account.size(), 76);
    EXPECT_EQ(account, QStringLiteral("content-key:") + ownerHash(QStringLiteral("local-device")));
}

} // namespace

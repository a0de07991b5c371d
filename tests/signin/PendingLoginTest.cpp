// The stored form of a sign-in under way.

#include "backend/PendingLogin.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Builds one fixed sign-in record and checks its JSON form: the fields are written in a set order,
// read back equal, and refused when one is absent or of another type. Both tests start from this
// record, whose quote and quarter second put escaping and fractions to the test.
PendingLogin example()
{
    return PendingLogin { QStringLiteral("T-1"),
                          QStringLiteral("INSTALL"),
                          QStringLiteral("state\"with quote"),
                          QStringLiteral("verifier"),
                          PendingLogin::redirectAddress(),
                          QStringLiteral("https://api.example.com"),
                          QDateTime(QDate(2026, 5, 1), QTime(12, 0, 0, 250), QTimeZone::utc()) };
}

} // namespace

TEST(PendingLogin, writesItsFieldsInOrderAndReadsThemBack)
{
    const QByteArray json = example().toJson();
    EXPECT_TRUE(json.startsWith(
        R"({"transaction":"T-1","installation":"INSTALL","state":"state\"with quote",)"));
    EXPECT_TRUE(json.contains(R"("base":"https://api.example.com","expiry":)"));
    const double expiry
        = QJsonDocument::fromJson(json).object().value(QStringLiteral("expiry")).toDouble();
    // The expiry counts seconds from the start of 2001 in UTC: 9251 days of 86400 seconds plus
    // 43200 for noon make 799329600, and the 250 ms add .25.
    EXPECT_DOUBLE_EQ(expiry, 799329600.25);
    EXPECT_EQ(PendingLogin::fromJson(json), example());
}

TEST(PendingLogin, incompleteOrMistypedRecordsAreRefused)
{
    QJsonObject complete = QJsonDocument::fromJson(example().toJson()).object();
    for (const QString &key : complete.keys()) {
        QJsonObject missing = complete;
        missing.remove(key);
        EXPECT_FALSE(PendingLogin::fromJson(QJsonDocument(missing).toJson())) << key.toStdString();
        QJsonObject mistyped = complete;
        // The expiry is a number, so text is its wrong type; the other fields are text, so 7 is
        // theirs.
        mistyped.insert(key,
                        key == QStringLiteral("expiry") ? QJsonValue(QStringLiteral("soon"))
                                                        : QJsonValue(7));
        EXPECT_FALSE(PendingLogin::fromJson(QJsonDocument(mistyped).toJson())) << key.toStdString();
    }
    EXPECT_FALSE(PendingLogin::fromJson("not json"));
    // Valid JSON, but an array where an object is needed.
    EXPECT_FALSE(PendingLogin::fromJson("[]"));
}

/*
 * Checks how Preferences turns stored values into text, flags and integers, and that what it
 * writes survives a new QSettings object on the same file. The first test stores at most one value
 * and reads it in all three ways, so each row fixes the three conversions together. Each test
 * works on an INI file in its own temporary directory.
 */
#include "CaseName.h"

#include "model/Preferences.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ReadCase {
    const char *name;
    // Absent means that the key is never written, which is different from storing an empty value.
    std::optional<QVariant> stored;
    QString text;
    bool flag;
    qint64 integer;
};

void PrintTo(const ReadCase &row, std::ostream *out)
{
    *out << row.name;
}

std::vector<ReadCase> readCases()
{
    // One value can be usable in one reading and not in another. The text "Light" is a true flag
    // but the integer 0, a stored false is not accepted as text and gives the fallback, and 1.5 is
    // rounded to 2, not cut to 1.
    return {
        { "absent gives the defaults", std::nullopt, QStringLiteral("fallback"), false, 0 },
        { "text is taken as it is", QVariant(QStringLiteral("Light")), QStringLiteral("Light"),
          true, 0 },
        { "an integer reads as its decimal text", QVariant(qint64(7)), QStringLiteral("7"), true,
          7 },
        { "a fraction reads as its decimal text", QVariant(1.5), QStringLiteral("1.5"), true, 2 },
        { "a list is not text", QVariant(QStringList { QStringLiteral("a"), QStringLiteral("b") }),
          QStringLiteral("fallback"), false, 0 },
        { "a stored false", QVariant(false), QStringLiteral("fallback"), false, 0 },
        { "text that is no number reads as integer 0", QVariant(QStringLiteral("many")),
          QStringLiteral("many"), true, 0 },
    };
}

class PreferenceRead : public testing::TestWithParam<ReadCase> { };

TEST_P(PreferenceRead, neverFailsAndFallsBackOnUnusableValues)
{
    const ReadCase &row = GetParam();
    QTemporaryDir directory;
    QSettings settings(directory.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    if (row.stored)
        settings.setValue(QStringLiteral("key"), *row.stored);
    const Preferences preferences(settings);

    EXPECT_EQ(preferences.text(QStringLiteral("key"), QStringLiteral("fallback")), row.text);
    EXPECT_EQ(preferences.flag(QStringLiteral("key")), row.flag);
    EXPECT_EQ(preferences.integer(QStringLiteral("key")), row.integer);
}

INSTANTIATE_TEST_SUITE_P(Preferences, PreferenceRead, testing::ValuesIn(readCases()), CaseName());

TEST(Preferences, writtenValuesReadBackAfterARestart)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("p.ini"));
    {
        // The inner block ends the life of this QSettings, whose destructor writes pending changes
        // to the file. The second object below then has to find them there.
        QSettings settings(path, QSettings::IniFormat);
        Preferences preferences(settings);
        preferences.setText(Preferences::locale, QStringLiteral("fr"));
        preferences.setFlag(Preferences::listeningConsent, true);
        preferences.setInteger(Preferences::tutorialStep, 3);
    }
    QSettings settings(path, QSettings::IniFormat);
    const Preferences preferences(settings);
    // The fallback differs from the written "fr", so a lost value can't pass unnoticed.
    EXPECT_EQ(preferences.text(Preferences::locale, QStringLiteral("en")), QStringLiteral("fr"));
    EXPECT_TRUE(preferences.flag(Preferences::listeningConsent));
    EXPECT_EQ(preferences.integer(Preferences::tutorialStep), 3);
}

} // namespace

/*
 * Tests the language list built for an English locale, then the filter model laid over it. The
 * helpers look rows up by code in one shared list, so the tests for names, sorting and matching
 * see the same data. Parameter tables drive the name and search cases. The last test types a
 * search letter by letter and holds the filtered rows against what LanguageList::matches() says
 * for the same text, which ties the model to the plain function tested before it.
 */
#include "CaseName.h"

#include "kit/LanguageList.h"
#include "kit/LanguageListModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QList<Language> englishList()
{
    // Built on the first call and kept for the whole test run; later calls return cheap,
    // implicitly shared copies.
    static const QList<Language> list = LanguageList::build(QLocale(QLocale::English));
    return list;
}

qsizetype indexOf(const QString &code)
{
    const auto list = englishList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].code == code)
            return i;
    }
    // -1 is out of range on purpose: languageOf() passes it on to value(), which accepts it.
    return -1;
}

Language languageOf(const QString &code)
{
    // value() returns a default Language for an index out of range, so an unknown code leads to a
    // failed comparison instead of a crash.
    return englishList().value(indexOf(code));
}

TEST(LanguageList, keepsTwoLetterCodesOnceEach)
{
    const auto list = englishList();
    EXPECT_GT(list.size(), 150);
    QSet<QString> codes;
    for (const Language &language : list) {
        EXPECT_EQ(language.code.size(), 2) << language.code.toStdString();
        EXPECT_FALSE(codes.contains(language.code)) << language.code.toStdString();
        codes.insert(language.code);
    }
    // Languages Qt knows only by a three-letter code never show.
    EXPECT_FALSE(codes.contains(QStringLiteral("fil")));
    EXPECT_FALSE(codes.contains(QStringLiteral("haw")));
}

// One row of the name table: `code` finds the language, `shown` and `english` are the names
// expected for it, and `name` labels the case.
struct NameCase {
    const char *name;
    QString code;
    QString shown;
    QString english;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of NameCase.
void PrintTo(const NameCase &row, std::ostream *out)
{
    *out << row.name;
}

class LanguageName : public testing::TestWithParam<NameCase> { };

TEST_P(LanguageName, isTheLanguagesOwnNameOrItsCode)
{
    const Language language = languageOf(GetParam().code);
    // Comparing the code first tells a missing language apart from one that is listed under a
    // wrong name.
    EXPECT_EQ(language.code, GetParam().code);
    EXPECT_EQ(language.name, GetParam().shown);
    EXPECT_EQ(language.englishName, GetParam().english);
}

INSTANTIATE_TEST_SUITE_P(
    LanguageList, LanguageName,
    testing::Values(NameCase { "german names itself", QStringLiteral("de"),
                               QStringLiteral("Deutsch"), QStringLiteral("German") },
                    NameCase { "arabic names itself", QStringLiteral("ar"),
                               QStringLiteral("العربية"), QStringLiteral("Arabic") },
                    NameCase { "french keeps its small letter", QStringLiteral("fr"),
                               QStringLiteral("français"), QStringLiteral("French") },
                    NameCase { "english is not named after one country", QStringLiteral("en"),
                               QStringLiteral("English"), QStringLiteral("English") },
                    NameCase { "spanish is not named after one country", QStringLiteral("es"),
                               QStringLiteral("español"), QStringLiteral("Spanish") },
                    NameCase { "chinese is not named after one script", QStringLiteral("zh"),
                               QStringLiteral("中文"), QStringLiteral("Chinese") },
                    NameCase { "a language without own name is listed by its code",
                               QStringLiteral("la"), QStringLiteral("la"),
                               QStringLiteral("Latin") }),
    CaseName());

TEST(LanguageList, sortsByNameIgnoringCaseWithCodesAmongNames)
{
    // A plain character order would put every small initial after "Z".
    EXPECT_LT(indexOf(QStringLiteral("de")), indexOf(QStringLiteral("en")));
    // With case ignored the first letters tie, and "English" comes before "español" because n
    // precedes s.
    EXPECT_LT(indexOf(QStringLiteral("en")), indexOf(QStringLiteral("es")));
    EXPECT_LT(indexOf(QStringLiteral("es")), indexOf(QStringLiteral("fr")));
    // This pair depends on ignoring case: by character value the small f of "français" would come
    // after the capital N of "Nederlands".
    EXPECT_LT(indexOf(QStringLiteral("fr")), indexOf(QStringLiteral("nl")));
    EXPECT_LT(indexOf(QStringLiteral("nl")), indexOf(QStringLiteral("pl")));
    // "la" sorts as a name among "kurdî" and "latviešu".
    EXPECT_LT(indexOf(QStringLiteral("ku")), indexOf(QStringLiteral("la")));
    EXPECT_LT(indexOf(QStringLiteral("la")), indexOf(QStringLiteral("lv")));
}

// One search text with the codes it must find and the codes it must miss. Either list may be
// empty, and its loop then checks nothing.
struct FilterCase {
    const char *name;
    QString search;
    QStringList found;
    QStringList missed;
};

void PrintTo(const FilterCase &row, std::ostream *out)
{
    *out << row.name;
}

class LanguageFilter : public testing::TestWithParam<FilterCase> { };

TEST_P(LanguageFilter, matchesNameCodeOrEnglishNameIgnoringCase)
{
    for (const QString &code : GetParam().found)
        EXPECT_TRUE(LanguageList::matches(languageOf(code), GetParam().search))
            << code.toStdString();
    for (const QString &code : GetParam().missed)
        EXPECT_FALSE(LanguageList::matches(languageOf(code), GetParam().search))
            << code.toStdString();
}

// A match may lie anywhere in a field: "DE" finds Dutch through "Nederlands" as well as German
// through its code. Spaces count as typed, so "norsk " matches inside "norsk bokmål", while
// "deutsch " finds nothing in "Deutsch", where no space follows.
INSTANTIATE_TEST_SUITE_P(
    LanguageList, LanguageFilter,
    testing::Values(
        FilterCase { "empty shows every row", QString(), { "de", "ar", "la", "zh" }, {} },
        FilterCase {
            "first letters of the own name", QStringLiteral("deu"), { "de" }, { "nl", "fr" } },
        FilterCase {
            "english name in small letters", QStringLiteral("german"), { "de" }, { "nl" } },
        FilterCase { "code in capitals finds every row holding it",
                     QStringLiteral("DE"),
                     { "de", "nl" },
                     { "fr", "ar" } },
        FilterCase { "trailing space is kept", QStringLiteral("deutsch "), {}, { "de" } },
        FilterCase { "space inside a name still matches",
                     QStringLiteral("norsk "),
                     { "nb", "nn" },
                     { "de" } },
        FilterCase { "own script", QStringLiteral("عرب"), { "ar" }, { "fa", "de" } },
        FilterCase {
            "code of a language without own name", QStringLiteral("LA"), { "la" }, { "de" } }),
    CaseName());

TEST(LanguageFilterModel, filtersEachKeystrokeWithoutRebuildingOrSorting)
{
    // Declared before the proxy and the spies, so it is destroyed after the objects that refer to
    // it.
    LanguageListModel languages;
    languages.setLanguages(englishList());
    LanguageFilterModel rows;
    rows.setSourceModel(&languages);
    // Both spies watch the source model and start after setLanguages(), so filling the list is not
    // counted.
    QSignalSpy resets(&languages, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&languages, &QAbstractItemModel::layoutChanged);

    QString typed;
    // The searches are "d", "de" and "deu", each applied to the rows the previous one left.
    for (const QChar key : QStringLiteral("deu")) {
        typed += key;
        rows.setSearch(typed);
        QStringList codes;
        for (int row = 0; row < rows.rowCount(); ++row)
            codes << rows.index(row, 0).data(LanguageListModel::CodeRole).toString();
        // Built in list order, so the comparison below checks the order of the rows as well as
        // which ones remain.
        QStringList expected;
        for (const Language &language : englishList()) {
            if (LanguageList::matches(language, typed))
                expected << language.code;
        }
        EXPECT_EQ(codes, expected) << typed.toStdString();
    }
    EXPECT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.index(0, 0).data().toString(), QStringLiteral("Deutsch"));
    // Zero signals show that typing neither reset the source model nor changed its layout.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
}

} // namespace

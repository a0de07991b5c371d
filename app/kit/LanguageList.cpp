/*
 * Builds the list of languages from Qt's locale data and tests its rows against a search. Each
 * language gets its own name from nativeName, where the small table goes before Qt's data, and the
 * finished list is then sorted by that name.
 */
#include "LanguageList.h"

#include <QCollator>

#include <algorithm>
#include <array>
#include <utility>

namespace LanguageList {

namespace {

// Languages whose own name Qt gives as that of one region or script.
const std::array<std::pair<QLocale::Language, const char16_t *>, 3> plainNames { {
    { QLocale::English, u"English" },
    { QLocale::Spanish, u"español" },
    { QLocale::Chinese, u"中文" },
} };

} // namespace

QString nativeName(QLocale::Language language)
{
    for (const auto &[plain, name] : plainNames) {
        if (plain == language)
            return QString::fromUtf16(name);
    }
    // QLocale falls back to another locale when it has no data for a language; the comparison
    // keeps that locale's name from being returned as this one's.
    const QLocale own(language);
    return own.language() == language ? own.nativeLanguageName() : QString();
}

QList<Language> build(const QLocale &collation)
{
    QList<Language> languages;
    for (int value = QLocale::AnyLanguage + 1; value <= QLocale::LastLanguage; ++value) {
        const auto language = static_cast<QLocale::Language>(value);
        const QString code = QLocale::languageToCode(language, QLocale::ISO639Part1);
        // Only the two-letter code set is asked for, so a language without such a code gives a
        // string of another length and is dropped.
        if (code.size() != 2)
            continue;
        const QString name = nativeName(language);
        languages.append(
            { code, name.isEmpty() ? code : name, QLocale::languageToString(language) });
    }
    QCollator collator(collation);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that compare equal keep the order of Qt's language enum.
    std::stable_sort(languages.begin(), languages.end(), [&](const Language &a, const Language &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return languages;
}

bool matches(const Language &language, const QString &search)
{
    // The English name lets "ger" find the row that reads "Deutsch".
    return search.isEmpty() || language.name.contains(search, Qt::CaseInsensitive)
        || language.code.contains(search, Qt::CaseInsensitive)
        || language.englishName.contains(search, Qt::CaseInsensitive);
}

} // namespace LanguageList

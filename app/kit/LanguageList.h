#pragma once

#include <QList>
#include <QLocale>
#include <QString>

// One language the picker offers: its two-letter code, its name in its own
// language (or the code when there is none) and its English name (empty when
// there is none).
struct Language {
    QString code;
    QString name;
    QString englishName;

    friend bool operator==(const Language &, const Language &) = default;
};

namespace LanguageList {

// Every language of Qt's locale data with a two-letter code, named in its
// own language, sorted by name with `collation`'s case-insensitive order.
QList<Language> build(const QLocale &collation = QLocale());

// The language's name for itself. Qt names some languages after one region
// ("American English", "español de España"); a small table gives the plain
// name for those. Empty when the locale data has no name.
QString nativeName(QLocale::Language language);

// Whether a row shows for `search`: an empty search shows every row,
// otherwise the search, exactly as typed, must occur in the name, the code or
// the English name, ignoring case.
bool matches(const Language &language, const QString &search);

} // namespace LanguageList

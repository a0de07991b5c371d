/*
 * Holds the languages as a flat list model and narrows it with a proxy. The proxy reads the typed
 * list straight from its source instead of going through data roles, so the two classes have to be
 * used together.
 */
#include "LanguageListModel.h"

#include <utility>

LanguageListModel::LanguageListModel(QObject *parent) : QAbstractListModel(parent) { }

void LanguageListModel::setLanguages(QList<Language> languages)
{
    // The list is replaced between the two reset calls, so attached views and proxies drop their
    // old indexes.
    beginResetModel();
    m_languages = std::move(languages);
    endResetModel();
}

int LanguageListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_languages.size());
}

QVariant LanguageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_languages.size())
        return {};
    const Language &language = m_languages.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return language.name;
    case CodeRole:
        return language.code;
    case EnglishNameRole:
        return language.englishName;
    default:
        return {};
    }
}

LanguageFilterModel::LanguageFilterModel(QObject *parent) : QSortFilterProxyModel(parent) { }

void LanguageFilterModel::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    // Stored before the filter is invalidated, because filterAcceptsRow reads it.
    m_search = search;
    invalidateRowsFilter();
}

bool LanguageFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // With a source of another type, or none, the cast gives null and no row is accepted.
    const auto *languages = qobject_cast<const LanguageListModel *>(sourceModel());
    return languages && sourceRow < languages->languages().size()
        && LanguageList::matches(languages->languages().at(sourceRow), m_search);
}

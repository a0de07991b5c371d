#pragma once

#include "LanguageList.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>

// The picker's rows, built once each time the popover opens.
class LanguageListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { CodeRole = Qt::UserRole + 1, EnglishNameRole };

    explicit LanguageListModel(QObject *parent = nullptr);

    void setLanguages(QList<Language> languages);
    const QList<Language> &languages() const { return m_languages; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Language> m_languages;
};

// The rows that match the search text, in the source's order: a keystroke
// only filters again, it never rebuilds or re-sorts the list.
class LanguageFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit LanguageFilterModel(QObject *parent = nullptr);

    QString search() const { return m_search; }
    void setSearch(const QString &search);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_search;
};

#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <vector>

class ActionButton;
class AppModel;
class Card;
class LibraryCard;
class QLineEdit;
class QVBoxLayout;
class ThemedLabel;

// The Library page: the heading, the live search, the empty state with its
// way into the example record, and one card per listed record, kept by id
// and reused as the list changes. What is listed, searched and open lives
// in the model.
class LibraryPage : public QWidget {
    Q_OBJECT

public:
    explicit LibraryPage(AppModel &model, QWidget *parent = nullptr);

    // The listed cards, in the model's order.
    LibraryCard *card(const QUuid &id) const;
    const std::vector<LibraryCard *> &cards() const { return m_cards; }

signals:
    // "View example" was pressed.
    void exampleRequested();

public slots:
    void sync();

private:
    QWidget *buildEmptyState();
    void syncTexts();

    AppModel &m_model;
    ThemedLabel *m_heading;
    QLineEdit *m_search;
    // What the store could not read, when anything.
    ThemedLabel *m_unread;
    Card *m_empty;
    ThemedLabel *m_emptyTitle;
    ThemedLabel *m_emptyText;
    ActionButton *m_viewExample;
    // Holds the cards: while it is hidden, showing or hiding a card does not
    // lay the whole list out again.
    QWidget *m_listHost;
    QVBoxLayout *m_list;
    std::vector<LibraryCard *> m_cards;
    // Every card kept, listed or hidden by the search.
    QHash<QUuid, LibraryCard *> m_byID;
};

#pragma once

#include <QUuid>
#include <QWidget>

#include <vector>

class ActionButton;
class AppModel;
class Card;
class LibraryCard;
class LibraryList;
class QLineEdit;
class ThemedLabel;

// The Library page: the heading, the live search, the empty state with its
// way into the example record, and the list of the listed records' cards.
// What is listed, searched and open lives in the model.
class LibraryPage : public QWidget {
    Q_OBJECT

public:
    explicit LibraryPage(AppModel &model, QWidget *parent = nullptr);

    // How many records the search lists.
    qsizetype listedCount() const;
    // The cards of the listed records in view, in the model's order.
    LibraryCard *card(const QUuid &id) const;
    const std::vector<LibraryCard *> &cards() const;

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
    LibraryList *m_list;
};

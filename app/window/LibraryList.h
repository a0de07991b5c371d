#pragma once

#include "SessionRecord.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class AppModel;
class LibraryCard;
class QAbstractScrollArea;

// The Library's cards, one row per listed record, 22 px apart. Only the rows
// within the scrolling area's view, and one view's height above and below it,
// have a card: a search that lists hundreds of records lays out a screenful.
// Rows without a card count with the height their card last had, or that of
// a closed card. Cards are kept by id, so a card that holds the keyboard, a
// cursor or an open detail is the same widget when its row comes back.
class LibraryList : public QWidget {
    Q_OBJECT

public:
    // Tab reaches the cards from `previous`, a control before the list.
    LibraryList(AppModel &model, QWidget *previous, QWidget *parent = nullptr);

    void setRecords(const QList<SessionRecord> &records, std::optional<QUuid> open);
    qsizetype count() const { return m_records.size(); }
    // The cards of the rows in view, top to bottom.
    const std::vector<LibraryCard *> &cards() const { return m_placed; }
    LibraryCard *card(const QUuid &id) const;
    void syncTexts();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    static constexpr int spacing = 22;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Gives the rows in view their cards and takes them from the others.
    void place();
    LibraryCard *cardFor(qsizetype row);
    int measure(LibraryCard *card, int width) const;
    int rowHeight(qsizetype row) const;
    // Where the view shows this list, in its coordinates.
    QRect shownArea() const;
    void watchScrolling();
    void orderFocus();
    void dropSpareCards();

    AppModel &m_model;
    QPointer<QWidget> m_previous;
    QList<SessionRecord> m_records;
    std::optional<QUuid> m_open;
    // Bumped with each new list; a card is displayed again when behind it.
    int m_generation = 0;
    std::vector<LibraryCard *> m_placed;
    // What Tab was last ordered for; forgotten when a card goes, since a new
    // card may take its address.
    std::vector<const QWidget *> m_focusOrder;
    QHash<QUuid, LibraryCard *> m_byID;
    QHash<LibraryCard *, int> m_shownGeneration;
    // The height each record's card had when last laid out.
    QHash<QUuid, int> m_heights;
    // The height of the last closed card laid out, for rows not seen yet.
    int m_closedHeight = 96;
    int m_total = 0;
    QPointer<QAbstractScrollArea> m_scrollArea;
    bool m_placing = false;
};

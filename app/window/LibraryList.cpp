/*
 * Lays out a long list of records while holding widgets for a limited number of them. Scrolling,
 * resizing, a changed card and a new record list all lead to place, which walks the rows with a
 * running y, gives those near the view a card and hides the rest. Cards and measured heights are
 * remembered by record id, and m_generation tells which cards still show an older list. Scrolling
 * is followed once showEvent has found the surrounding scroll area.
 */
#include "LibraryList.h"

#include "LibraryCard.h"
#include "RecordDetail.h"

#include "model/AppModel.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

// Cards kept beyond those in view, so that a search taken back or a short
// scroll finds its cards again.
constexpr qsizetype spareCards = 48;

} // namespace

LibraryList::LibraryList(AppModel &model, QWidget *previous, QWidget *parent)
    : QWidget(parent), m_model(model), m_previous(previous)
{
    setObjectName(QStringLiteral("library.list"));
    // The parent's layout gives the list the height it reports, through heightForWidth or
    // sizeHint. The list has no layout of its own: place sets the cards' geometry by hand.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LibraryList::setRecords(const QList<SessionRecord> &records, std::optional<QUuid> open)
{
    m_records = records;
    m_open = open;
    // Each card now counts as behind and is displayed again when cardFor next reaches it, so a
    // card out of reach costs nothing yet.
    ++m_generation;
    // Cards of records gone from the library go. A card may be the sender of
    // the change that removes it (an edit of its record), so it goes once that
    // is handled.
    if (m_byID.size() > m_records.size()) {
        QSet<QUuid> inLibrary;
        // Checked against the whole library and not the listed records, so a card that a search
        // merely leaves out is kept for when the search is taken back.
        for (const SessionRecord &record : m_model.records())
            inLibrary.insert(record.id);
        for (auto it = m_byID.begin(); it != m_byID.end();) {
            if (inLibrary.contains(it.key())) {
                ++it;
                continue;
            }
            // place walks m_placed to hide cards, and cards() hands it out, so the pointer must
            // leave it before the card is deleted.
            std::erase(m_placed, it.value());
            m_focusOrder.clear();
            m_shownGeneration.remove(it.value());
            it.value()->hide();
            it.value()->deleteLater();
            it = m_byID.erase(it);
        }
    }
    place();
}

// Finds cards placed by the last pass; a record whose row is out of reach gives null even if
// m_byID still keeps its card.
LibraryCard *LibraryList::card(const QUuid &id) const
{
    const auto found
        = std::ranges::find_if(m_placed, [&](const LibraryCard *card) { return card->id() == id; });
    return found == m_placed.end() ? nullptr : *found;
}

void LibraryList::syncTexts()
{
    // Hidden cards are included, since they come back into view without being built again.
    for (auto *card : std::as_const(m_byID))
        card->syncTexts();
}

// At the current width this is the total place worked out. At another width, cards not hidden are
// measured afresh and the other rows count with their remembered or assumed height. Three rows of
// 96 give 288 + 2 * 22 = 332; no rows give 0, as the gap count is held at zero.
int LibraryList::heightForWidth(int width) const
{
    if (width == this->width())
        return m_total;
    int total = 0;
    for (qsizetype row = 0; row < m_records.size(); ++row) {
        LibraryCard *card = m_byID.value(m_records[row].id);
        total += card && !card->isHidden() ? measure(card, width) : rowHeight(row);
    }
    return total + spacing * int(std::max<qsizetype>(m_records.size() - 1, 0));
}

QSize LibraryList::sizeHint() const
{
    return { 0, m_total };
}

bool LibraryList::event(QEvent *event)
{
    // A card's content changed its height.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

// A taller viewport brings more rows within reach even if the list's own size stays the same. The
// event is passed on, so the viewport still handles it.
bool LibraryList::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void LibraryList::resizeEvent(QResizeEvent *event)
{
    // Heights measured at another width no longer hold.
    if (event->size().width() != event->oldSize().width())
        m_heights.clear();
    // After a width change, rows out of reach count with m_closedHeight until their cards are
    // measured again.
    place();
}

void LibraryList::showEvent(QShowEvent *)
{
    // The parents may differ from one showing to the next, so the scroll area is looked up each
    // time.
    watchScrolling();
    place();
}

void LibraryList::watchScrolling()
{
    QAbstractScrollArea *area = nullptr;
    for (QWidget *up = parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(up);
    // Stopping here on an unchanged area keeps repeated showings from connecting the scroll bar
    // twice.
    if (area == m_scrollArea)
        return;
    if (m_scrollArea) {
        m_scrollArea->viewport()->removeEventFilter(this);
        disconnect(m_scrollArea->verticalScrollBar(), nullptr, this, nullptr);
    }
    m_scrollArea = area;
    if (!area)
        return;
    area->viewport()->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LibraryList::place);
}

QRect LibraryList::shownArea() const
{
    if (m_scrollArea && m_scrollArea->viewport()->isAncestorOf(this)) {
        const QWidget *viewport = m_scrollArea->viewport();
        // The viewport's corner in the list's coordinates: with the list at the top of the content
        // and scrolled by 500, this is y = 500. mapFrom needs an ancestor, hence the isAncestorOf
        // test; without a scroll area the whole window counts as the view.
        return { mapFrom(viewport, QPoint(0, 0)), viewport->size() };
    }
    const QWidget *top = window();
    return { top == this ? QPoint(0, 0) : mapFrom(top, QPoint(0, 0)), top->size() };
}

int LibraryList::measure(LibraryCard *card, int width) const
{
    return card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
}

int LibraryList::rowHeight(qsizetype row) const
{
    return m_heights.value(m_records[row].id, m_closedHeight);
}

LibraryCard *LibraryList::cardFor(qsizetype row)
{
    const SessionRecord &record = m_records[row];
    LibraryCard *card = m_byID.value(record.id);
    if (!card) {
        card = new LibraryCard(m_model, record, this);
        m_byID.insert(record.id, card);
    }
    // m_generation starts at 0 and goes up, so the default of -1 makes a new card count as behind.
    // A card already shown for this generation is left alone, which keeps scrolling cheap.
    if (m_shownGeneration.value(card, -1) != m_generation) {
        card->display(record, m_open == record.id);
        m_shownGeneration.insert(card, m_generation);
    }
    return card;
}

void LibraryList::place()
{
    // Showing and laying out a card may ask for another placement at once.
    if (m_placing)
        return;
    // Calls made during the pass return at once, so the flag must be cleared at the end of the
    // method.
    m_placing = true;
    const int width = this->width();
    const QRect shown = shownArea();
    // One view height is added on both sides. A view from 1000 with height 600 has its bottom at
    // 1599, so rows are given cards between 400 and 2199; a row ending at 396 is left out.
    const int from = shown.top() - shown.height();
    const int to = shown.bottom() + shown.height();
    const QWidget *focus = QApplication::focusWidget();
    std::vector<LibraryCard *> placed;
    std::optional<int> closedHeight;
    int y = 0;
    for (qsizetype row = 0; row < m_records.size(); ++row) {
        const SessionRecord &record = m_records[row];
        int height = rowHeight(row);
        const LibraryCard *kept = m_byID.value(record.id);
        // A card holding the keyboard keeps its place however far it is scrolled away, because
        // hiding it would take the focus from it.
        const bool holdsFocus = kept && focus && kept->isAncestorOf(focus);
        if ((y + height > from && y < to) || holdsFocus) {
            LibraryCard *card = cardFor(row);
            // The measured height replaces the estimate before y moves on, so the rows below stand
            // under the card's real bottom.
            height = measure(card, width);
            m_heights.insert(record.id, height);
            // Open cards are passed over, as their detail would inflate the guess for unseen rows.
            // Of closed cards at 96 and 120 the smaller, 96, is taken.
            if (!card->detail())
                closedHeight = std::min(height, closedHeight.value_or(height));
            card->setGeometry(0, y, width, height);
            placed.push_back(card);
        }
        y += height + spacing;
    }
    if (closedHeight)
        m_closedHeight = *closedHeight;

    const QSet<LibraryCard *> inView(placed.begin(), placed.end());
    for (auto *card : m_placed)
        if (!inView.contains(card))
            card->hide();
    for (auto *card : placed)
        card->show();
    // The cards in view and their details, in the order Tab is to take.
    std::vector<const QWidget *> focusOrder;
    for (const LibraryCard *card : placed) {
        focusOrder.push_back(card);
        if (card->detail())
            focusOrder.push_back(card->detail());
    }
    // orderFocus and dropSpareCards both read m_placed, so it is replaced before they run and
    // after the cards that left have been hidden.
    m_placed = std::move(placed);
    if (focusOrder != m_focusOrder) {
        m_focusOrder = std::move(focusOrder);
        orderFocus();
    }
    dropSpareCards();

    const int total = m_records.isEmpty() ? 0 : y - spacing;
    // The parent's layout is told just when the total differs, so a pass that changes nothing does
    // not set off another layout.
    if (total != m_total) {
        m_total = total;
        updateGeometry();
    }
    m_placing = false;
}

void LibraryList::orderFocus()
{
    // Cards are made as their rows come into view and details as cards open,
    // so the order they were made in is not the rows' order: Tab walks the
    // rows top to bottom, each card's own controls in their order.
    if (!m_previous)
        return;
    // The controls are collected first and reordered afterwards, because setTabOrder changes the
    // very chain being walked.
    QHash<const LibraryCard *, QList<QWidget *>> controls;
    for (const LibraryCard *card : m_placed)
        controls.insert(card, {});
    for (QWidget *widget = nextInFocusChain(); widget != this;
         widget = widget->nextInFocusChain()) {
        // A widget with a focus proxy hands its focus on, so it is no Tab stop itself.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
            continue;
        const QWidget *owner = widget;
        // Climbs to the direct child of the list that holds the widget; for widgets elsewhere in
        // the window it ends at null.
        while (owner && owner->parentWidget() != this)
            owner = owner->parentWidget();
        const auto found = controls.find(static_cast<const LibraryCard *>(owner));
        if (owner && found != controls.end())
            found->append(widget);
    }
    // Each control is linked behind the one before. With a1 and a2 on the first card and b1 on the
    // second, Tab goes m_previous, a1, a2, b1.
    QWidget *previous = m_previous;
    for (const LibraryCard *card : m_placed)
        for (QWidget *widget : std::as_const(controls[card])) {
            QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
}

// Deletes hidden cards beyond the spare limit: with 10 placed, up to 58 are kept, and at 60 two
// go. The hash gives no order of age, so which ones go is arbitrary. Their heights stay in
// m_heights, so the rows keep their size.
void LibraryList::dropSpareCards()
{
    if (m_byID.size() <= qsizetype(m_placed.size()) + spareCards)
        return;
    const QWidget *focus = QApplication::focusWidget();
    for (auto it = m_byID.begin();
         it != m_byID.end() && m_byID.size() > qsizetype(m_placed.size()) + spareCards;) {
        LibraryCard *card = it.value();
        // The open card and the one with the focus stay even when hidden, since their state would
        // be lost with the widget.
        if (!card->isHidden() || (focus && card->isAncestorOf(focus)) || m_open == it.key()) {
            ++it;
            continue;
        }
        m_shownGeneration.remove(card);
        m_focusOrder.clear();
        card->deleteLater();
        it = m_byID.erase(it);
    }
}

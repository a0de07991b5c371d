#include "LibraryPage.h"

#include "LibraryCard.h"
#include "SymbolIcon.h"

#include "kit/ActionButton.h"
#include "kit/Card.h"
#include "kit/ThemedLabel.h"

#include "model/AppModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// More cards changing at once than are laid out one by one.
constexpr int manyCards = 16;

} // namespace

LibraryPage::LibraryPage(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("window.page.sessions"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(22);
    m_heading = ThemedLabel::wrapping(ThemedLabel::Role::text, 30, this, QFont::DemiBold);
    m_heading->setObjectName(QStringLiteral("library.heading"));
    page->addWidget(m_heading);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("library.search"));
    m_search->setClearButtonEnabled(false);
    page->addWidget(m_search);
    m_unread = ThemedLabel::wrapping(ThemedLabel::Role::warning, 13, this);
    m_unread->setObjectName(QStringLiteral("library.unread"));
    page->addWidget(m_unread);
    page->addWidget(buildEmptyState());
    m_listHost = new QWidget(this);
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(22);
    page->addWidget(m_listHost);
    page->addStretch(1);

    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.setSearch(text); });
    connect(m_viewExample, &QAbstractButton::clicked, this, &LibraryPage::exampleRequested);
    connect(&m_model, &AppModel::localeChanged, this, &LibraryPage::syncTexts);
    for (const auto signal :
         { &AppModel::recordsChanged, &AppModel::searchChanged, &AppModel::selectedRecordChanged,
           &AppModel::localeChanged, &AppModel::appearanceChanged, &AppModel::unreadStoredChanged,
           &AppModel::unsavedRecordsChanged })
        connect(&m_model, signal, this, &LibraryPage::sync);
    syncTexts();
    sync();
}

QWidget *LibraryPage::buildEmptyState()
{
    m_empty = new Card(this);
    m_empty->setObjectName(QStringLiteral("library.empty"));
    m_empty->addWidget(
        new SymbolIcon(QStringLiteral("text.book.closed"), 32, ThemedLabel::Role::accent, m_empty));
    m_emptyTitle = ThemedLabel::wrapping(ThemedLabel::Role::text, 24, m_empty, QFont::Medium);
    m_empty->addWidget(m_emptyTitle);
    m_emptyText = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, m_empty);
    m_empty->addWidget(m_emptyText);
    m_viewExample = new ActionButton(QString(), ActionButton::Look::secondary, m_empty);
    m_viewExample->setObjectName(QStringLiteral("library.viewExample"));
    m_empty->addWidget(m_viewExample);
    return m_empty;
}

void LibraryPage::syncTexts()
{
    m_heading->showText(m_model.t(QStringLiteral("Your notes, ready to review."),
                                  QStringLiteral("ملاحظاتك جاهزة للمراجعة.")));
    m_search->setPlaceholderText(m_model.t(QStringLiteral("Search sessions, transcript, and notes"),
                                           QStringLiteral("ابحث في الجلسات والتفريغ والملاحظات")));
    m_search->setAccessibleName(m_search->placeholderText());
    m_emptyTitle->showText(
        m_model.t(QStringLiteral("A fresh page."), QStringLiteral("صفحة جديدة.")));
    m_emptyText->showText(m_model.t(
        QStringLiteral(
            "Your completed sessions will live here. Try the labeled example to explore notes."),
        QStringLiteral("ستجد جلساتك المكتملة هنا. جرّب المثال للتعرّف على الملاحظات.")));
    m_viewExample->setText(m_model.t(QStringLiteral("View example"), QStringLiteral("عرض المثال")));
    m_viewExample->updateGeometry();
    for (auto *card : m_cards)
        card->syncTexts();
}

LibraryCard *LibraryPage::card(const QUuid &id) const
{
    const auto found = std::find_if(m_cards.begin(), m_cards.end(),
                                    [&](const LibraryCard *card) { return card->id() == id; });
    return found == m_cards.end() ? nullptr : *found;
}

void LibraryPage::sync()
{
    if (m_search->text() != m_model.search())
        m_search->setText(m_model.search());
    const std::optional<QString> unread = m_model.libraryNotice();
    m_unread->setVisible(unread.has_value());
    if (unread)
        m_unread->showText(*unread);
    const QList<SessionRecord> records = m_model.filteredRecords();
    m_empty->setVisible(records.isEmpty());
    const auto selected = m_model.selectedRecord();

    std::vector<LibraryCard *> listed;
    listed.reserve(static_cast<std::size_t>(records.size()));
    for (const SessionRecord &record : records) {
        LibraryCard *card = m_byID.value(record.id);
        if (!card) {
            card = new LibraryCard(m_model, record, m_listHost);
            m_byID.insert(record.id, card);
        }
        card->display(record, selected == record.id);
        listed.push_back(card);
    }
    // Each card shown or hidden in a visible list lays the list out at once,
    // which makes a keystroke that hides or shows many cards slow; the list
    // is then laid out once instead, unless the keyboard is inside it.
    const QSet<LibraryCard *> stillListed(listed.begin(), listed.end());
    const auto hiding = std::ranges::count_if(
        m_cards, [&](LibraryCard *card) { return !stillListed.contains(card); });
    const auto showing
        = std::ranges::count_if(listed, [](const LibraryCard *card) { return card->isHidden(); });
    const QWidget *focus = QApplication::focusWidget();
    const bool batch = hiding + showing > manyCards && m_listHost->isVisible()
        && !(focus && m_listHost->isAncestorOf(focus));
    if (batch)
        m_listHost->hide();
    for (auto *card : m_cards)
        if (!stillListed.contains(card))
            card->hide();
    // Cards the search hides wait for a later keystroke; those of records
    // gone from the library go. A card may be the sender of the change that
    // removes it (an edit of its record), so it goes once that is handled.
    if (static_cast<std::size_t>(m_byID.size()) > listed.size()) {
        QSet<QUuid> inLibrary;
        for (const SessionRecord &record : m_model.records())
            inLibrary.insert(record.id);
        for (auto it = m_byID.begin(); it != m_byID.end();) {
            if (inLibrary.contains(it.key())) {
                ++it;
                continue;
            }
            it.value()->hide();
            it.value()->deleteLater();
            it = m_byID.erase(it);
        }
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const int index = static_cast<int>(i);
        if (m_list->count() <= index || m_list->itemAt(index)->widget() != listed[i]) {
            m_list->removeWidget(listed[i]);
            m_list->insertWidget(index, listed[i]);
        }
        listed[i]->show();
    }
    m_cards = std::move(listed);
    if (batch)
        m_listHost->show();
}

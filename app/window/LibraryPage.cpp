/*
 * Mirrors the model's library on one page. Typing goes into the model's search, and the model's
 * signals call sync, which reads back the search text, the notice and the filtered records and
 * passes them to the list. Texts that depend on the language are set by syncTexts. The page holds
 * no record state of its own.
 */
#include "LibraryPage.h"

#include "LibraryList.h"
#include "SymbolIcon.h"

#include "kit/ActionButton.h"
#include "kit/Card.h"
#include "kit/ThemedLabel.h"

#include "model/AppModel.h"

#include <QLineEdit>
#include <QVBoxLayout>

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
    // Sets m_empty and m_viewExample as well, so it must run before the button is connected below.
    page->addWidget(buildEmptyState());
    // Made after the search field, which it takes as the control Tab comes from.
    m_list = new LibraryList(m_model, m_search, this);
    page->addWidget(m_list);
    page->addStretch(1);

    // textEdited fires for the user's typing and not for setText, so sync can write the field
    // without sending the text back to the model.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.setSearch(text); });
    connect(m_viewExample, &QAbstractButton::clicked, this, &LibraryPage::exampleRequested);
    // Connected ahead of sync, so on a language change the strings are renewed before the records
    // are displayed again.
    connect(&m_model, &AppModel::localeChanged, this, &LibraryPage::syncTexts);
    // A change of appearance is among these because the cards read their tag colours while being
    // displayed. The loop needs all these signals to share one signature.
    for (const auto signal :
         { &AppModel::recordsChanged, &AppModel::searchChanged, &AppModel::selectedRecordChanged,
           &AppModel::localeChanged, &AppModel::appearanceChanged, &AppModel::unreadStoredChanged,
           &AppModel::unsavedRecordsChanged })
        connect(&m_model, signal, this, &LibraryPage::sync);
    // The signals report later changes; these two calls bring in the state the model already has.
    syncTexts();
    sync();
}

// Builds the card without its texts, which syncTexts fills in, and leaves its visibility to sync.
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
    // Copied from the placeholder, so it has to follow the line that sets it.
    m_search->setAccessibleName(m_search->placeholderText());
    m_emptyTitle->showText(
        m_model.t(QStringLiteral("A fresh page."), QStringLiteral("صفحة جديدة.")));
    m_emptyText->showText(m_model.t(
        QStringLiteral(
            "Your completed sessions will live here. Try the labeled example to explore notes."),
        QStringLiteral("ستجد جلساتك المكتملة هنا. جرّب المثال للتعرّف على الملاحظات.")));
    m_viewExample->setText(m_model.t(QStringLiteral("View example"), QStringLiteral("عرض المثال")));
    // The new text may need another width, so the layout is asked to measure the button again.
    m_viewExample->updateGeometry();
    m_list->syncTexts();
}

qsizetype LibraryPage::listedCount() const
{
    return m_list->count();
}

LibraryCard *LibraryPage::card(const QUuid &id) const
{
    // Gives null for a listed record whose row is out of reach of the view.
    return m_list->card(id);
}

const std::vector<LibraryCard *> &LibraryPage::cards() const
{
    return m_list->cards();
}

void LibraryPage::sync()
{
    // setText would move the cursor to the end and clear the undo history, so a field that already
    // matches is left untouched while the user types.
    if (m_search->text() != m_model.search())
        m_search->setText(m_model.search());
    const std::optional<QString> unread = m_model.libraryNotice();
    m_unread->setVisible(unread.has_value());
    if (unread)
        m_unread->showText(*unread);
    const QList<SessionRecord> records = m_model.filteredRecords();
    // Follows the filtered list, so a search without a match shows the empty state too.
    m_empty->setVisible(records.isEmpty());
    // Passing the list again, even unchanged, makes the cards in reach display afresh, which is
    // how appearance and unsaved changes get to them.
    m_list->setRecords(records, m_model.selectedRecord());
}

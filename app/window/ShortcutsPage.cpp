/*
 * Builds the shortcuts page once and then updates its widgets in place from the model. Typed keys
 * are collected per action and reach the model only when that action's Set button is clicked. A
 * shortcut change rebuilds a plain state value from the model's labels, its conflicts and the
 * typed keys, and copies it into the rows. A language change rewrites the fixed texts and the
 * reach note. Construction must finish before either update runs, since both use the widgets
 * without null checks.
 */
#include "ShortcutsPage.h"

#include "ShortcutsPageState.h"

#include "kit/ActionButton.h"
#include "kit/Card.h"
#include "kit/ThemedLabel.h"

#include "model/AppModel.h"
#include "model/ShortcutDefaults.h"
#include "model/ShortcutReachNote.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ShortcutsPage::ShortcutsPage(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("window.page.shortcuts"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(20);
    m_title = ThemedLabel::wrapping(ThemedLabel::Role::text, 32, this, QFont::DemiBold);
    m_title->setObjectName(QStringLiteral("shortcuts.title"));
    page->addWidget(m_title);
    m_hint = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, this);
    m_hint->setObjectName(QStringLiteral("shortcuts.hint"));
    page->addWidget(m_hint);
    m_reach = ThemedLabel::wrapping(ThemedLabel::Role::warning, 13, this);
    m_reach->setObjectName(QStringLiteral("shortcuts.reach"));
    page->addWidget(m_reach);
    // A layout of its own holds the place between the reach note and the card, so conflict lines
    // can come and go without index arithmetic on the page.
    m_conflicts = new QVBoxLayout;
    m_conflicts->setSpacing(20);
    page->addLayout(m_conflicts);
    page->addWidget(buildCard());

    auto *buttons = new QHBoxLayout;
    m_resetShortcuts = new ActionButton(QString(), ActionButton::Look::secondary, this);
    m_resetShortcuts->setObjectName(QStringLiteral("shortcuts.reset"));
    m_resetPanel = new ActionButton(QString(), ActionButton::Look::secondary, this);
    m_resetPanel->setObjectName(QStringLiteral("shortcuts.resetPanel"));
    buttons->addWidget(m_resetShortcuts);
    buttons->addWidget(m_resetPanel);
    buttons->addStretch(1);
    page->addLayout(buttons);
    page->addStretch(1);

    // Clicking only asks the model to reset; the new labels appear when the model signals
    // shortcutsChanged.
    connect(m_resetShortcuts, &QAbstractButton::clicked, this,
            [this] { m_model.shortcuts().reset(); });
    connect(m_resetPanel, &QAbstractButton::clicked, this, [this] { m_model.resetOverlayPlace(); });
    connect(&m_model, &AppModel::localeChanged, this, &ShortcutsPage::syncTexts);
    connect(&m_model, &AppModel::shortcutsChanged, this, &ShortcutsPage::sync);
    // The signals report later changes only, so both updates are run once here to fill the page.
    syncTexts();
    sync();
}

// Creates one row per action and records its widgets. The rows are stored in the order of
// allShortcutActions, which sync relies on when it pairs them with the state's rows by index.
QWidget *ShortcutsPage::buildCard()
{
    auto *card = new Card(this);
    card->setObjectName(QStringLiteral("shortcuts.card"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    for (const ShortcutAction action : allShortcutActions) {
        // Each object name is derived from the action, so the row, its label, field and button can
        // be found by a stable name that does not change with the language.
        const QString name = QStringLiteral("shortcuts.") + toString(action);
        auto *row = new QWidget(card);
        row->setObjectName(name);
        row->setMinimumHeight(rowHeight);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *title = new ThemedLabel(ThemedLabel::Role::text, row);
        title->setFontSize(13);
        // Action titles are the same in every language.
        title->showText(ShortcutDefaults::title(action));
        line->addWidget(title);
        line->addStretch(1);
        auto *label = new ThemedLabel(ThemedLabel::Role::text, row);
        label->setObjectName(name + QStringLiteral(".label"));
        label->setFont(mono);
        // Only the starting width; sync widens all the labels together when a key name needs more
        // room.
        label->setFixedWidth(labelWidth);
        label->setAlignment(Qt::AlignCenter);
        // Key names read left to right in every language.
        label->setLayoutDirection(Qt::LeftToRight);
        line->addWidget(label);
        auto *field = new QLineEdit(row);
        field->setObjectName(name + QStringLiteral(".key"));
        field->setPlaceholderText(QStringLiteral("Key"));
        // Read with its row's title: a list of fields all called "Key" tells nothing.
        field->setAccessibleName(QStringLiteral("%1 · %2").arg(ShortcutDefaults::title(action),
                                                               field->placeholderText()));
        field->setFixedWidth(fieldWidth);
        line->addWidget(field);
        auto *set = new QPushButton(row);
        set->setObjectName(name + QStringLiteral(".set"));
        line->addWidget(set);
        card->addWidget(row);
        m_rows.push_back({ action, label, field });
        m_setButtons.push_back(set);

        // textEdited fires for the user's typing but not for setText, so the refresh in sync does
        // not write back into m_edits.
        connect(field, &QLineEdit::textEdited, this,
                [this, action](const QString &text) { m_edits[action] = text; });
        // The action is captured by value because the loop variable is gone by the time the button
        // is clicked.
        connect(set, &QAbstractButton::clicked, this, [this, action] {
            // A field that was never edited has no entry, and an empty key is passed on. The typed
            // text stays in m_edits after the click, so the field keeps showing it.
            const auto typed = m_edits.find(action);
            m_model.shortcuts().reassign(action,
                                         typed == m_edits.end() ? QString() : typed->second);
        });
    }
    return card;
}

void ShortcutsPage::syncTexts()
{
    m_title->showText(
        m_model.t(QStringLiteral("Make it feel natural."), QStringLiteral("اجعل التحكم طبيعيًا.")));
    m_hint->showText(m_model.t(
        QStringLiteral("Key labels follow your current input layout. Every action is also "
                       "available as a button. Add Shift to move 96 points."),
        QStringLiteral("تتبع أسماء المفاتيح تخطيط الإدخال الحالي. كل إجراء متاح بزر أيضًا. أضف "
                       "Shift للتحريك 96 نقطة.")));
    const QString set = m_model.t(QStringLiteral("Set"), QStringLiteral("تعيين"));
    for (auto *button : m_setButtons)
        button->setText(set);
    m_resetShortcuts->setText(
        m_model.t(QStringLiteral("Reset shortcuts"), QStringLiteral("إعادة تعيين الاختصارات")));
    m_resetPanel->setText(
        m_model.t(QStringLiteral("Reset panel position"), QStringLiteral("إعادة موضع اللوحة")));
    m_resetShortcuts->updateGeometry();
    m_resetPanel->updateGeometry();
    // The reach note is worded through the same translation call, so it has to be made again when
    // the language changes.
    syncReach();
}

// Shows where the shortcuts act. The note depends on both the model's reach and the language, so
// both updates call this.
void ShortcutsPage::syncReach()
{
    const QString note
        = ShortcutReachNote::text(m_model.shortcuts().reach(), ShortcutReachNote::Form::full,
                                  [this](const QString &english, const QString &arabic) {
                                      return m_model.t(english, arabic);
                                  });
    m_reach->showText(note);
    // An empty note is hidden as well as cleared, so it takes no height or spacing in the column.
    m_reach->setVisible(!note.isEmpty());
}

// Brings conflicts, reach note, key labels and typed keys in line with the model. It can be run
// repeatedly, as widgets are reused and the typed keys come from m_edits.
void ShortcutsPage::sync()
{
    const auto state = ShortcutsPageState::make(m_model.shortcuts().labels(),
                                                m_model.shortcuts().conflicts(), m_edits);
    syncConflicts(state.conflicts);
    syncReach();
    // Rows are paired by position: both lists were built by walking allShortcutActions, so index i
    // is the same action in each. A different order on one side would put keys beside the wrong
    // titles.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i].label->showText(state.rows[i].label);
        // setText moves the cursor to the end and clears the undo history, so a field that already
        // holds the text is left alone.
        if (m_rows[i].field->text() != state.rows[i].typed)
            m_rows[i].field->setText(state.rows[i].typed);
    }
    // The label frames stay one width down the card: 110, or wider where a
    // long key name ("Ctrl+Alt+Return") would be cut.
    int frame = labelWidth;
    // The widest text plus 4 px on each side decides, with 110 as the floor. A longest label of
    // 120 px gives 128 for every row; one of 90 px would need 98, so the width stays 110. It is
    // measured after the new labels are set.
    for (const Row &row : m_rows)
        frame = std::max(
            frame, row.label->fontMetrics().horizontalAdvance(row.label->text()) + 2 * labelMargin);
    for (const Row &row : m_rows) {
        // Widths are set only when they differ, which avoids a needless layout pass.
        if (row.label->minimumWidth() != frame || row.label->maximumWidth() != frame)
            row.label->setFixedWidth(frame);
    }
}

// Fits the number of warning lines to the number of messages, then rewrites all their texts. Going
// from three messages to one deletes the last two lines and reuses the first.
void ShortcutsPage::syncConflicts(const QStringList &conflicts)
{
    // Deleting a widget also takes it out of its layout, so only the stored pointer is left to
    // drop.
    while (m_conflictLines.size() > static_cast<std::size_t>(conflicts.size())) {
        delete m_conflictLines.back();
        m_conflictLines.pop_back();
    }
    while (m_conflictLines.size() < static_cast<std::size_t>(conflicts.size())) {
        auto *line = ThemedLabel::wrapping(ThemedLabel::Role::warning, 13, this);
        line->setObjectName(QStringLiteral("shortcuts.conflict"));
        m_conflicts->addWidget(line);
        m_conflictLines.push_back(line);
    }
    for (std::size_t i = 0; i < m_conflictLines.size(); ++i)
        m_conflictLines[i]->showText(conflicts.at(static_cast<qsizetype>(i)));
}

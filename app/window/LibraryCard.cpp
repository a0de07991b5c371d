/*
 * Shows one record as a card whose open state is held by the model. The constructor builds the
 * header widgets once, and display fills them from a record and makes, refreshes or removes the
 * detail. A click on the toggle changes just the model's selected record; the card itself opens or
 * closes when display is called again. Strings that depend on the language alone go through
 * syncTexts.
 */
#include "LibraryCard.h"

#include "RecordDetail.h"
#include "RecordTexts.h"
#include "SymbolButton.h"

#include "kit/Tag.h"
#include "kit/Theme.h"
#include "kit/ThemedLabel.h"

#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

LibraryCard::LibraryCard(AppModel &model, const SessionRecord &record, QWidget *parent)
    : Card(parent), m_model(model), m_id(record.id)
{
    setObjectName(QStringLiteral("library.card"));
    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_title = ThemedLabel::wrapping(ThemedLabel::Role::text, 19, this, QFont::DemiBold);
    m_title->setObjectName(QStringLiteral("library.card.title"));
    texts->addWidget(m_title);
    auto *detailLine = new QHBoxLayout;
    m_date = new ThemedLabel(ThemedLabel::Role::secondary, this);
    m_date->setObjectName(QStringLiteral("library.card.date"));
    m_date->setFontSize(11);
    m_duration = new ThemedLabel(ThemedLabel::Role::secondary, this);
    m_duration->setObjectName(QStringLiteral("library.card.duration"));
    m_duration->setFontSize(11);
    m_example = new Tag(QStringLiteral("EXAMPLE"), std::nullopt, this);
    m_example->setObjectName(QStringLiteral("library.card.example"));
    detailLine->addWidget(m_date);
    detailLine->addWidget(m_duration);
    detailLine->addWidget(m_example);
    m_unsaved = new Tag(QString(), std::nullopt, this);
    m_unsaved->setObjectName(QStringLiteral("library.card.unsaved"));
    detailLine->addWidget(m_unsaved);
    detailLine->addStretch(1);
    texts->addLayout(detailLine);
    header->addLayout(texts, 1);
    m_toggle = new SymbolButton(QStringLiteral("chevron.down"), toggleSide, ThemedLabel::Role::text,
                                this);
    m_toggle->setObjectName(QStringLiteral("library.card.toggle"));
    header->addWidget(m_toggle, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(header);

    // m_open is read here but not flipped: it tells which way to move the selection, and display
    // sets it when the change comes back.
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        if (m_open)
            m_model.setSelectedRecord(std::nullopt);
        else
            m_model.setSelectedRecord(m_id);
    });
    // m_detail is still null, so this sets the toggle's name and the unsaved tag and no more.
    syncTexts();
    // The card starts closed; LibraryList::cardFor displays a new card again at once with its real
    // open state.
    display(record, false);
}

void LibraryCard::display(const SessionRecord &record, bool open)
{
    m_title->showText(record.title);
    m_date->showText(RecordTexts::date(record.startedAt, m_model.locale()));
    // A right-to-left mark makes the separator lead on the right, beside the date.
    const QString direction = m_model.isRightToLeft() ? QStringLiteral("\u200F") : QString();
    m_duration->showText(direction + RecordTexts::duration(record.duration));
    m_example->setVisible(record.isExample);
    // The colour is read from the theme at this moment, so a change of appearance needs another
    // display call to reach the tags.
    m_example->setColor(Theme::of(this).warning);
    m_unsaved->setVisible(m_model.unsavedRecords().contains(record.id));
    m_unsaved->setColor(Theme::of(this).warning);
    m_open = open;
    m_toggle->setSymbol(open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    if (!open) {
        if (m_detail) {
            m_detail->hide();
            // The closing may have started from a control inside the detail, so it is hidden now
            // and deleted later. Clearing m_detail makes the next opening build a new one.
            m_detail->deleteLater();
            m_detail = nullptr;
        }
        return;
    }
    if (m_detail) {
        m_detail->setRecord(record);
        return;
    }
    m_detail = new RecordDetail(m_model, record, this);
    addWidget(m_detail);
}

void LibraryCard::syncTexts()
{
    const QString name = m_model.t(QStringLiteral("Open session"), QStringLiteral("فتح الجلسة"));
    m_toggle->setAccessibleName(name);
    m_unsaved->setText(m_model.unsavedTag());
    if (m_detail)
        m_detail->syncTexts();
}

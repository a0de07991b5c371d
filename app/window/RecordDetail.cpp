/*
 * Shows one session record and sends the user's changes to it back to the model. The widget works
 * on its own copy: setRecord replaces that copy and sync brings the widgets up to it, while a
 * corrected transcript row or edited notes change the copy and pass it on to the model. Syncing
 * goes by difference: the notes and suggestions last shown are kept for comparison, and transcript
 * rows are reused by segment ID. Closing the widget calls the model once more to flush edits, so
 * the model must outlive it.
 */
#include "RecordDetail.h"

#include "Confirmation.h"
#include "GrowingTextEdit.h"
#include "RecordTexts.h"
#include "RoundedBox.h"
#include "TextButton.h"
#include "TranscriptRow.h"

#include "kit/ActionButton.h"
#include "kit/Divider.h"
#include "kit/Tag.h"
#include "kit/Theme.h"
#include "kit/ThemedLabel.h"

#include "model/AppModel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The height meant for the notes box as a whole. The editor inside is given what the padding
// leaves: 90 - 2 * 8 = 74.
constexpr int notesEditorHeight = 90;
constexpr int notesPadding = 8;

// The codes handed to exportRecord; the menu shows them in capitals, so "md" reads "MD".
const std::array<const char *, 4> exportFormats { "md", "txt", "json", "srt" };

ThemedLabel *sectionLabel(QWidget *parent)
{
    auto *label = new ThemedLabel(ThemedLabel::Role::text, parent);
    label->setFontSize(10, QFont::DemiBold);
    return label;
}

// Two absent notes count as the same, and one absent and one present differ. The fields are
// compared only once both are known to be present, so the tests have to stay in this order.
bool sameNotes(const std::optional<InterviewNotes> &a, const std::optional<InterviewNotes> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a
        || (a->summary == b->summary && a->points == b->points
            && a->transcriptRevision == b->transcriptRevision);
}

// Empties a layout at once. takeAt hands the item over to the caller, and deleting an item does
// not delete its widget, so both are deleted; a widget takes its children with it. It suits
// layouts that hold widgets directly, as m_points and m_suggestions do: the widgets of a nested
// layout would be left behind.
void clear(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

// Adds the parts in the order they appear from top to bottom. syncTexts and sync come last because
// they use the widgets and layouts made before; syncTexts already creates the transcript rows, and
// sync then finds and reuses them.
RecordDetail::RecordDetail(AppModel &model, SessionRecord record, QWidget *parent)
    : QWidget(parent), m_model(model), m_record(std::move(record))
{
    setObjectName(QStringLiteral("library.detail"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    // The thin line that opens the detail.
    stack->addWidget(new Divider(
        Qt::Horizontal, [](const Theme &theme) { return theme.border; }, this));

    // Summary, stale tag and points share one container, so syncNotes can swap them as a whole
    // with m_noNotes.
    m_notes = new QWidget(this);
    m_notes->setObjectName(QStringLiteral("detail.notes"));
    auto *notes = new QVBoxLayout(m_notes);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->setSpacing(spacing);
    m_summary = ThemedLabel::wrapping(ThemedLabel::Role::text, 15, m_notes);
    m_summary->setObjectName(QStringLiteral("detail.summary"));
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes->addWidget(m_summary);
    m_stale = new Tag(QString(), std::nullopt, m_notes);
    m_stale->setObjectName(QStringLiteral("detail.stale"));
    // The alignment keeps the tag at its own width on the leading edge instead of stretched across
    // the column.
    notes->addWidget(m_stale, 0, Qt::AlignLeading);
    m_points = new QVBoxLayout;
    m_points->setSpacing(spacing);
    notes->addLayout(m_points);
    stack->addWidget(m_notes);
    m_noNotes = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, this);
    m_noNotes->setObjectName(QStringLiteral("detail.noNotes"));
    stack->addWidget(m_noNotes);

    m_yourNotes = sectionLabel(this);
    stack->addWidget(m_yourNotes);
    auto *notesBox = new RoundedBox(RoundedBox::Fill::background, notesPadding, 0, this);
    m_notesEditor = new GrowingTextEdit(14, notesEditorHeight - 2 * notesPadding, notesBox);
    m_notesEditor->setObjectName(QStringLiteral("detail.userNotes"));
    notesBox->contentLayout()->addWidget(m_notesEditor);
    stack->addWidget(notesBox);

    m_transcriptLabel = sectionLabel(this);
    stack->addWidget(m_transcriptLabel);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(spacing);
    stack->addLayout(m_rows);

    m_generate = new ActionButton(QString(), ActionButton::Look::secondary, this);
    m_generate->setObjectName(QStringLiteral("detail.generate"));
    stack->addWidget(m_generate, 0, Qt::AlignLeading);
    m_suggestions = new QVBoxLayout;
    m_suggestions->setSpacing(spacing);
    stack->addLayout(m_suggestions);

    auto *bottom = new QHBoxLayout;
    m_export = new QToolButton(this);
    m_export->setObjectName(QStringLiteral("detail.export"));
    m_export->setAutoRaise(true);
    // The button has no action of its own: a click opens the menu at once.
    m_export->setPopupMode(QToolButton::InstantPopup);
    m_export->setFixedWidth(exportWidth);
    auto *menu = new QMenu(m_export);
    menu->setObjectName(QStringLiteral("detail.exportMenu"));
    for (const char *format : exportFormats) {
        const QString code = QString::fromLatin1(format);
        QAction *item = menu->addAction(code.toUpper());
        item->setData(code);
        // `code` is copied into the slot because it is local to the loop. m_record is read only
        // when the item is chosen, so the export carries corrections made since the menu was
        // built.
        connect(item, &QAction::triggered, this,
                [this, code] { m_model.exportRecord(m_record, code); });
    }
    m_export->setMenu(menu);
    bottom->addWidget(m_export);
    bottom->addStretch(1);
    m_delete = new TextButton(ThemedLabel::Role::warning, 13, this);
    m_delete->setObjectName(QStringLiteral("detail.delete"));
    bottom->addWidget(m_delete);
    stack->addLayout(bottom);

    connect(m_notesEditor, &GrowingTextEdit::edited, this, &RecordDetail::editNotes);
    connect(m_generate, &QAbstractButton::clicked, this,
            [this] { m_model.generateNotes(m_record); });
    connect(m_delete, &QAbstractButton::clicked, this, &RecordDetail::confirmDelete);
    syncTexts();
    sync();
}

RecordDetail::~RecordDetail()
{
    // The last edits are written as the detail closes, not after their pause.
    m_model.flushRecordEdits();
}

// Replaces the whole copy, including the user's edits in it, so the given record must already
// contain those edits for them to stay on screen.
void RecordDetail::setRecord(SessionRecord record)
{
    m_record = std::move(record);
    sync();
}

// Null when no row shows that segment, which syncRows takes as the sign to create one.
TranscriptRow *RecordDetail::row(const QUuid &segment) const
{
    for (auto *row : m_rowWidgets)
        if (row->id() == segment)
            return row;
    return nullptr;
}

void RecordDetail::syncTexts()
{
    m_noNotes->showText(m_model.t(QStringLiteral("No speech transcribed. No generated notes."),
                                  QStringLiteral("لم يتم تفريغ كلام. لا توجد ملاحظات مولّدة.")));
    m_stale->setText(m_model.t(QStringLiteral("Notes need review after transcript edit"),
                               QStringLiteral("تحتاج الملاحظات للمراجعة بعد تعديل التفريغ")));
    m_yourNotes->showText(m_model.t(QStringLiteral("YOUR NOTES"), QStringLiteral("ملاحظاتك")));
    m_transcriptLabel->showText(m_model.t(QStringLiteral("TRANSCRIPT"), QStringLiteral("التفريغ")));
    // Tracking spreads capitals; it would break the joined letters of Arabic.
    for (auto *label : { m_yourNotes, m_transcriptLabel }) {
        QFont f = label->font();
        // Set for both directions: the explicit 0 takes back the 1 px left from English when the
        // language changes to Arabic.
        f.setLetterSpacing(QFont::AbsoluteSpacing, m_model.isRightToLeft() ? 0 : 1);
        label->setFont(f);
    }
    m_generate->setText(m_model.t(QStringLiteral("Generate grounded notes"),
                                  QStringLiteral("إنشاء ملاحظات مرتبطة بالأدلة")));
    m_generate->updateGeometry();
    m_export->setText(m_model.t(QStringLiteral("Export"), QStringLiteral("تصدير")));
    m_delete->setText(m_model.t(QStringLiteral("Delete session"), QStringLiteral("حذف الجلسة")));
    m_delete->updateGeometry();
    // The row captions contain "You" or "Remote audio" in the current language, so they have to be
    // renewed too.
    syncRows();
}

// Repeating this with an unchanged record rebuilds neither the notes nor the suggestions and keeps
// the transcript rows.
void RecordDetail::sync()
{
    syncNotes();
    m_notesEditor->showText(m_record.userNotes);
    syncRows();
    m_generate->setVisible(RecordTexts::notesRequestable(m_record));
    syncSuggestions();
}

void RecordDetail::syncNotes()
{
    // Visibility and the stale tag are settled before the early return below: the tag depends on
    // the record as a whole, and a transcript edit can call for it while the notes themselves are
    // unchanged.
    m_notes->setVisible(m_record.notes.has_value());
    m_noNotes->setVisible(!m_record.notes);
    m_stale->setColor(Theme::of(this).warning);
    m_stale->setVisible(RecordTexts::notesStale(m_record));
    if (sameNotes(m_shownNotes, m_record.notes))
        return;
    m_shownNotes = m_record.notes;
    // The old points go even when the record has no notes now. The summary may keep its old text
    // in that case, since its container is hidden and the next notes replace it.
    clear(m_points);
    if (!m_record.notes)
        return;
    m_summary->showText(m_record.notes->summary);
    // setFont replaces the label's font as a whole, so the 10 px must be set on this one as well.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(10);
    for (const GroundedItem &point : m_record.notes->points) {
        auto *block = new QWidget(m_notes);
        block->setObjectName(QStringLiteral("detail.point"));
        auto *lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        auto *text = ThemedLabel::wrapping(ThemedLabel::Role::text, 13, block);
        text->showText(point.text);
        lines->addWidget(text);
        auto *sources = ThemedLabel::wrapping(ThemedLabel::Role::accent, 10, block);
        sources->setObjectName(QStringLiteral("detail.sources"));
        sources->setFont(mono);
        sources->showText(RecordTexts::sources(point.sourceIDs));
        lines->addWidget(sources);
        m_points->addWidget(block);
    }
}

// Matches the rows to the final segments by ID. With rows A, B, C and finals A, C, D, rows A and C
// are kept, D is created and B is deleted; A and C already stand at 0 and 1, so only D is
// inserted.
void RecordDetail::syncRows()
{
    const QList<TranscriptSegment> finals = m_record.transcript.finals();
    const QString you = m_model.t(QStringLiteral("You"), QStringLiteral("أنت"));
    const QString remote
        = m_model.t(QStringLiteral("Remote audio"), QStringLiteral("صوت الطرف الآخر"));
    std::vector<TranscriptRow *> kept;
    kept.reserve(static_cast<std::size_t>(finals.size()));
    for (const TranscriptSegment &segment : finals) {
        TranscriptRow *row = this->row(segment.id);
        if (!row) {
            row = new TranscriptRow(segment.id, this);
            connect(row, &TranscriptRow::corrected, this, &RecordDetail::correct);
        }
        // Done for kept rows too, as their text, caption or language may have changed. A segment
        // from a track other than the microphone is captioned as remote.
        row->display(
            RecordTexts::caption(segment.track == Track::microphone ? you : remote, segment),
            segment.displayText());
        kept.push_back(row);
    }
    // Deleting a row also takes it out of the layout, so the rows after it move up before
    // positions are compared. Until m_rowWidgets is replaced at the end, it may point to deleted
    // rows, so row() must not be called in between.
    for (auto *row : m_rowWidgets)
        if (std::find(kept.begin(), kept.end(), row) == kept.end())
            delete row;
    // Rows move only when the order changed, so a field in use keeps its
    // focus.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int index = static_cast<int>(i);
        if (m_rows->count() <= index || m_rows->itemAt(index)->widget() != kept[i]) {
            // For a row just created this does nothing, as it is not in the layout yet; for a kept
            // row it prevents a second entry.
            m_rows->removeWidget(kept[i]);
            m_rows->insertWidget(index, kept[i]);
        }
    }
    m_rowWidgets = std::move(kept);
}

// An absent list and an empty one are treated alike. The labels are rebuilt only when a text or
// the order differs, so a passage the user has selected survives other syncs.
void RecordDetail::syncSuggestions()
{
    const QStringList suggestions = m_record.savedSuggestions.value_or(QStringList());
    if (suggestions == m_shownSuggestions)
        return;
    m_shownSuggestions = suggestions;
    clear(m_suggestions);
    for (const QString &suggestion : suggestions) {
        auto *label = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, this);
        label->setObjectName(QStringLiteral("detail.suggestion"));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->showText(suggestion);
        m_suggestions->addWidget(label);
    }
}

// m_record is assigned before the model is called: should that call lead back to setRecord, the
// record set there is not overwritten by this older copy.
void RecordDetail::correct(const QUuid &segment, const QString &text)
{
    SessionRecord copy = m_record;
    copy.transcript.correct(segment, text);
    m_record = copy;
    m_model.editRecord(std::move(copy));
}

// Takes the full text of the notes, not a difference, and follows the same order as correct.
void RecordDetail::editNotes(const QString &text)
{
    SessionRecord copy = m_record;
    copy.userNotes = text;
    m_record = copy;
    m_model.editRecord(std::move(copy));
}

void RecordDetail::confirmDelete()
{
    const bool confirmed = confirmDeletion(
        this,
        m_model.t(QStringLiteral("Delete this session? Its transcript and notes are removed from "
                                 "this computer and from the backend."),
                  QStringLiteral("حذف هذه الجلسة؟ يُزال تفريغها وملاحظاتها من هذا الجهاز ومن "
                                 "الخادم.")),
        m_model.t(QStringLiteral("Delete session"), QStringLiteral("حذف الجلسة")),
        m_model.t(QStringLiteral("Cancel"), QStringLiteral("إلغاء")));
    // Only the ID is passed on. This method does not close the detail itself.
    if (confirmed)
        m_model.deleteRecord(m_record.id);
}

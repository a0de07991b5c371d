/*
 * Builds a page of sample meeting notes as one column of labels and paragraphs, with a transcript
 * section at its end. The constructor fixes the structure, the order and the object names, while
 * sync supplies the translated wording and shows or hides the transcript. Apart from the bullets
 * and the names in the meta line, the page has no text until sync has run. DemoAnswerPage places
 * it in its scroll area and uses the transcript and its heading as scroll targets.
 */
#include "guide/rehearsal/DemoNotesPage.h"

#include "guide/common/GuideGlyph.h"
#include "guide/common/GuideLabel.h"
#include "guide/common/GuideParagraph.h"

#include "kit/Divider.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int lineGap = 5;

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

// A small symbol and its text, for the meta line.
QWidget *metaLabel(const QString &symbol, GuideLabel *text, QWidget *parent)
{
    auto *label = new QWidget(parent);
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new GuideGlyph(symbol, 12, white(0.65), label), 0, Qt::AlignVCenter);
    // The text may arrive without a parent; from here on the new label owns it and deletes it with
    // itself.
    text->setParent(label);
    row->addWidget(text, 0, Qt::AlignVCenter);
    return label;
}

// "•" and its text, the text wrapping beside the bullet.
QWidget *bullet(GuideParagraph *text, QWidget *parent)
{
    auto *item = new QWidget(parent);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *mark = new GuideLabel(13, QFont::Normal, 0.5, item);
    mark->setText(QStringLiteral("•"));
    // Aligned to the top, so the mark stays beside the first line when the text runs over several.
    row->addWidget(mark, 0, Qt::AlignTop);
    text->setParent(item);
    // The stretch hands the text all the width the mark leaves, which is the width it wraps to.
    row->addWidget(text, 1, Qt::AlignTop);
    return item;
}

} // namespace

// The session label and the two takeaway paragraphs start without a parent, because metaLabel and
// bullet adopt them into their own rows. The others belong to the page from the start.
DemoNotesPage::DemoNotesPage(QWidget *parent)
    : QWidget(parent), m_title(new GuideLabel(22, QFont::DemiBold, 1, this)),
      m_session(new GuideLabel(10, QFont::Normal, 0.65)),
      m_summary(new GuideLabel(9, QFont::DemiBold, 0.45, this)),
      m_takeaways(new GuideLabel(14, QFont::DemiBold, 1, this)),
      m_first(new GuideParagraph(13, QFont::Normal, 1, lineGap)),
      m_second(new GuideParagraph(13, QFont::Normal, 1, lineGap)),
      m_nextSteps(new GuideLabel(14, QFont::DemiBold, 1, this)),
      m_next(new GuideParagraph(13, QFont::Normal, 1, lineGap, this)),
      m_divider(new Divider(
          Qt::Horizontal, [](const Theme &) { return white(0.1); }, this)),
      m_transcriptHeading(new GuideLabel(9, QFont::DemiBold, 0.5, this)),
      m_transcript(new GuideParagraph(13, QFont::Normal, 1, lineGap, this))
{
    setObjectName(QStringLiteral("guide.notes"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(15);

    m_title->setObjectName(QStringLiteral("guide.notes.title"));
    m_title->setWordWrap(true);
    m_title->setTracking(-0.4);
    column->addWidget(m_title);

    auto *meta = new QWidget(this);
    auto *metaRow = new QHBoxLayout(meta);
    metaRow->setContentsMargins(0, 0, 0, 0);
    metaRow->setSpacing(7);
    m_session->setObjectName(QStringLiteral("guide.notes.session"));
    metaRow->addWidget(metaLabel(QStringLiteral("calendar"), m_session, meta));
    // Kept in no member: its text is the same in both languages, so sync has no need to reach it,
    // and its row owns it.
    auto *people = new GuideLabel(10, QFont::Normal, 0.65);
    people->setObjectName(QStringLiteral("guide.notes.people"));
    people->setText(QStringLiteral("Lina + Alex"));
    metaRow->addWidget(metaLabel(QStringLiteral("person.2"), people, meta));
    // Takes up the spare width, so the two meta labels stay together at the leading side instead
    // of spreading across the row.
    metaRow->addStretch(1);
    column->addWidget(meta);

    m_summary->setObjectName(QStringLiteral("guide.notes.summary"));
    // Adds to the column's spacing of 15, giving 20 above this heading and so setting the section
    // off from the meta line. The 4 on the next-steps heading makes 19 in the same way.
    m_summary->setContentsMargins(0, 5, 0, 0);
    m_summary->setTracking(1.2);
    column->addWidget(m_summary);
    m_takeaways->setObjectName(QStringLiteral("guide.notes.takeaways"));
    column->addWidget(m_takeaways);
    m_first->setObjectName(QStringLiteral("guide.notes.takeaway1"));
    column->addWidget(bullet(m_first, this));
    m_second->setObjectName(QStringLiteral("guide.notes.takeaway2"));
    column->addWidget(bullet(m_second, this));
    m_nextSteps->setObjectName(QStringLiteral("guide.notes.nextSteps"));
    m_nextSteps->setContentsMargins(0, 4, 0, 0);
    column->addWidget(m_nextSteps);
    m_next->setObjectName(QStringLiteral("guide.notes.next"));
    column->addWidget(m_next);

    m_divider->setObjectName(QStringLiteral("guide.notes.divider"));
    column->addWidget(m_divider);
    m_transcriptHeading->setObjectName(QStringLiteral("guide.notes.transcriptHeading"));
    m_transcriptHeading->setTracking(1);
    column->addWidget(m_transcriptHeading);
    m_transcript->setObjectName(QStringLiteral("guide.notes.transcript"));
    column->addWidget(m_transcript);
}

// Each call writes the whole wording again, so a change of language needs nothing more than
// another sync with the matching translator.
void DemoNotesPage::sync(bool transcript, const Translate &t)
{
    m_title->showText(t(QStringLiteral("Design review"), QStringLiteral("مراجعة التصميم")));
    m_session->showText(t(QStringLiteral("Example session"), QStringLiteral("جلسة توضيحية")));
    m_summary->showText(t(QStringLiteral("SUMMARY"), QStringLiteral("ملخص")));
    m_takeaways->showText(t(QStringLiteral("Key takeaways"), QStringLiteral("النقاط المهمة")));
    m_first->showPlainText(
        t(QStringLiteral("Compare two navigation designs before committing to a direction."),
          QStringLiteral("قارن تصميمين للتنقل قبل اختيار الاتجاه.")));
    m_second->showPlainText(
        t(QStringLiteral("Use feedback from five classmates to simplify the flow."),
          QStringLiteral("استخدم ملاحظات خمسة زملاء لتبسيط الخطوات.")));
    m_nextSteps->showText(t(QStringLiteral("Next steps"), QStringLiteral("الخطوات التالية")));
    // The names stay in Latin letters in the Arabic wording too, matching the untranslated meta
    // line above.
    m_next->showPlainText(
        t(QStringLiteral("Lina will share the revised flow with Alex for the next review."),
          QStringLiteral("ستشارك Lina التصميم المعدل مع Alex للمراجعة القادمة.")));
    m_transcriptHeading->showText(
        t(QStringLiteral("EXAMPLE TRANSCRIPT"), QStringLiteral("تفريغ توضيحي")));
    // Filled in even while hidden, so opening the transcript is purely a matter of visibility.
    m_transcript->showPlainText(
        t(QStringLiteral("Lina: We tested both options with five classmates.\n\nAlex: Let's use "
                         "their feedback to simplify the next version."),
          QStringLiteral("Lina: اختبرنا الخيارين مع خمسة زملاء.\n\nAlex: لنستخدم ملاحظاتهم "
                         "لتبسيط النسخة التالية.")));
    // The three change together, since a divider or heading left alone would introduce nothing. A
    // box layout gives hidden widgets neither room nor spacing, so the closed page ends at the
    // next-steps paragraph. Showing them makes the page taller, and DemoAnswerPage waits for the
    // resulting change in scroll range before it scrolls to the transcript.
    m_divider->setVisible(transcript);
    m_transcriptHeading->setVisible(transcript);
    m_transcript->setVisible(transcript);
}

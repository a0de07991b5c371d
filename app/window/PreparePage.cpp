/*
 * Lays out three stacked blocks, then keeps them and the model in step in both directions. The
 * build methods create the widgets without wording and connect user input to the model; syncTexts
 * fills in the wording for the current language, and sync copies the model's values and the
 * enabled states back in. A user's edit therefore goes to the model first, and the model's change
 * signals run sync. The build methods have to run before either sync method, since those use the
 * widgets created there.
 */
#include "PreparePage.h"

#include "Confirmation.h"
#include "PreparePageState.h"
#include "ProfileEditor.h"
#include "SegmentButton.h"
#include "SymbolTitle.h"
#include "TextButton.h"

#include "kit/ActionButton.h"
#include "kit/Card.h"
#include "kit/CheckBox.h"
#include "kit/SessionControls.h"
#include "kit/ShownChecked.h"
#include "kit/ThemedLabel.h"

#include "model/AppModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// One mode segment: `value` is the string the model holds as its mode and also ends the segment's
// object name; the other two are its label in each language.
struct ModeEntry {
    const char *value;
    const char *english;
    const char *arabic;
};

// The order here is the order on screen and also the way to find a segment again: both sync
// methods pair entry i with button i of m_modes. A further mode needs only an entry here and a
// larger array size to get its segment, label and check state.
const std::array<ModeEntry, 3> modeEntries { {
    { "capture-check", "Source check", "فحص المصدر" },
    { "live", "Live interview", "مقابلة مباشرة" },
    { "practice", "Practice interview", "تدريب على المقابلة" },
} };

// Works on a copy of the widget's font, so family and weight stay as they were and only the pixel
// size changes.
void setFontSize(QWidget *widget, int pixelSize)
{
    QFont f = widget->font();
    f.setPixelSize(pixelSize);
    widget->setFont(f);
}

// Looks the selected ID up among the sources the port lists now. Without a match, as when the
// selected source is no longer listed, there is no name and the page falls back to its prompt.
std::optional<QString> selectedSourceName(const ScreenContextPort &screen)
{
    const QString id = screen.selectedID();
    for (const auto &source : screen.sources())
        if (source.id == id)
            return source.name;
    return std::nullopt;
}

} // namespace

PreparePage::PreparePage(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("window.page.prepare"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);
    page->addWidget(buildHero());
    page->addWidget(buildSceneCard());
    page->addWidget(buildSessionCard());
    // Height the column offers beyond the cards' own stays below them.
    page->addStretch(1);

    // Slots run in the order they were connected, so on a language change the wording is replaced
    // before sync runs. sync listens to the language as well because it, not syncTexts, words the
    // source button.
    connect(&m_model, &AppModel::localeChanged, this, &PreparePage::syncTexts);
    // The brace list needs signals of one and the same type; a signal with other parameters has to
    // be connected on its own.
    for (const auto signal :
         { &AppModel::profileChanged, &AppModel::modeChanged, &AppModel::microphoneChanged,
           &AppModel::systemAudioChanged, &AppModel::acknowledgedChanged, &AppModel::phaseChanged,
           &AppModel::localeChanged })
        connect(&m_model, signal, this, &PreparePage::sync);
    // The first fill is done by hand: the widgets would otherwise stay empty until the model next
    // changes.
    syncTexts();
    sync();
}

QWidget *PreparePage::buildHero()
{
    auto *hero = new QWidget(this);
    auto *column = new QVBoxLayout(hero);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_heroTitle = ThemedLabel::wrapping(ThemedLabel::Role::text, 36, hero, QFont::DemiBold);
    m_heroTitle->setObjectName(QStringLiteral("prepare.heroTitle"));
    m_heroSubtitle = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 16, hero);
    column->addWidget(m_heroTitle);
    column->addWidget(m_heroSubtitle);
    return hero;
}

// Builds the profile card. Its three fields pass each edit through editProfile, while Import, Save
// and Delete call the model directly. What is typed has thus been handed to the model before Save
// is pressed, and Save needs no text from here.
QWidget *PreparePage::buildSceneCard()
{
    auto *card = new Card(this);
    card->setObjectName(QStringLiteral("prepare.scene"));
    m_sceneTitle = new SymbolTitle(QStringLiteral("person.text.rectangle"), 19, card);
    card->addWidget(m_sceneTitle);

    m_role = new QLineEdit(card);
    m_role->setObjectName(QStringLiteral("prepare.role"));
    m_role->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFontSize(m_role, 14);
    m_role->setMinimumHeight(32);
    card->addWidget(m_role);

    m_jobCaption = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 12, card);
    card->addWidget(m_jobCaption);
    // 70 is the height of the text area alone: with 8 px of padding above and below, the box is 70
    // + 2 * 8 = 86 px high. The experience editor further down comes to 90 + 16 = 106.
    m_job = new ProfileEditor(70, card);
    m_job->setObjectName(QStringLiteral("prepare.jobDescription"));
    card->addWidget(m_job);

    auto *experienceRow = new QHBoxLayout;
    m_experienceCaption = new ThemedLabel(ThemedLabel::Role::secondary, card);
    m_experienceCaption->setFontSize(12);
    m_import = new TextButton(ThemedLabel::Role::accent, 13, card);
    m_import->setObjectName(QStringLiteral("prepare.import"));
    experienceRow->addWidget(m_experienceCaption);
    experienceRow->addStretch(1);
    experienceRow->addWidget(m_import);
    card->contentLayout()->addLayout(experienceRow);

    m_experience = new ProfileEditor(90, card);
    m_experience->setObjectName(QStringLiteral("prepare.experience"));
    card->addWidget(m_experience);
    m_note = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 12, card);
    card->addWidget(m_note);

    auto *actions = new QHBoxLayout;
    m_save = new ActionButton(QString(), ActionButton::Look::primary, card);
    m_save->setObjectName(QStringLiteral("prepare.save"));
    m_delete = new TextButton(ThemedLabel::Role::warning, 13, card);
    m_delete->setObjectName(QStringLiteral("prepare.delete"));
    actions->addWidget(m_save);
    actions->addWidget(m_delete);
    actions->addStretch(1);
    card->contentLayout()->addLayout(actions);

    // textEdited fires for typing but not for setText, so sync can fill the field without its text
    // coming back here as an edit. ProfileEditor does the same for the two larger fields with its
    // own flag.
    connect(m_role, &QLineEdit::textEdited, this, [this](const QString &text) {
        // `text` is captured by reference, which works because editProfile calls the change before
        // it returns; a change kept for later would need a copy.
        editProfile([&text](CandidateProfile &profile) { profile.role = text; });
    });
    connect(m_job, &ProfileEditor::edited, this, [this](const QString &text) {
        editProfile([&text](CandidateProfile &profile) { profile.jobDescription = text; });
    });
    connect(m_experience, &ProfileEditor::edited, this, [this](const QString &text) {
        editProfile([&text](CandidateProfile &profile) { profile.experience = text; });
    });
    connect(m_import, &QAbstractButton::clicked, this, [this] { m_model.importExperience(); });
    connect(m_save, &QAbstractButton::clicked, this, [this] { m_model.saveProfile(); });
    // Nothing reaches the model unless confirmDeletion returns true. The fields are not cleared
    // here; they follow the model through sync.
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        const bool confirmed = confirmDeletion(
            this,
            m_model.t(QStringLiteral("Delete your preparation? The role, job description and "
                                     "experience are removed from this computer."),
                      QStringLiteral("حذف التحضير؟ يُزال الدور ووصف الوظيفة والخبرة من هذا "
                                     "الجهاز.")),
            m_model.t(QStringLiteral("Delete profile"), QStringLiteral("حذف الملف")),
            m_model.t(QStringLiteral("Cancel"), QStringLiteral("إلغاء")));
        if (confirmed)
            m_model.deleteProfile();
    });
    return card;
}

// Builds the session card. The mode, the two audio choices and the consent are written to the
// model from `toggled`, which, unlike `clicked`, also reports changes made by code; sync sets
// these same buttons through showChecked.
QWidget *PreparePage::buildSessionCard()
{
    auto *card = new Card(this);
    card->setObjectName(QStringLiteral("prepare.session"));
    m_sessionTitle = new ThemedLabel(ThemedLabel::Role::text, card);
    m_sessionTitle->setFontSize(19, QFont::DemiBold);
    card->addWidget(m_sessionTitle);

    auto *segments = new QWidget(card);
    segments->setObjectName(QStringLiteral("prepare.mode"));
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(4);
    m_modes = new QButtonGroup(segments);
    m_modes->setExclusive(true);
    for (const auto &entry : modeEntries) {
        auto *segment = new SegmentButton(segments);
        segment->setObjectName(QStringLiteral("prepare.mode.") + QString::fromLatin1(entry.value));
        segmentRow->addWidget(segment);
        m_modes->addButton(segment);
        // Moving from one segment to another fires `toggled` on both, off for one and on for the
        // other. Only the segment that turns on writes the mode, so going from "live" to
        // "practice" sends just "practice".
        connect(segment, &QAbstractButton::toggled, this,
                [this, value = QString::fromLatin1(entry.value)](bool on) {
                    if (on)
                        m_model.setMode(value);
                });
    }
    segments->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->addWidget(segments);

    m_modeExplanation = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, card);
    card->addWidget(m_modeExplanation);

    auto *sources = new QHBoxLayout;
    m_microphone = new CheckBox(card);
    m_microphone->setObjectName(QStringLiteral("prepare.microphone"));
    m_systemAudio = new CheckBox(card);
    m_systemAudio->setObjectName(QStringLiteral("prepare.systemAudio"));
    sources->addWidget(m_microphone);
    sources->addWidget(m_systemAudio);
    sources->addStretch(1);
    card->contentLayout()->addLayout(sources);

    // Made without a label because it may have to show the chosen source's name; sync sets both
    // its text and its visibility.
    m_source = new ActionButton(QString(), ActionButton::Look::secondary, card);
    m_source->setObjectName(QStringLiteral("prepare.source"));
    card->addWidget(m_source);

    m_consent = new CheckBox(card);
    m_consent->setObjectName(QStringLiteral("prepare.consent"));
    setFontSize(m_consent, 12);
    card->addWidget(m_consent);

    // Gets the model itself, so sync has nothing to pass on to it.
    card->addWidget(new SessionControls(m_model, card));

    connect(m_microphone, &QAbstractButton::toggled, this,
            [this](bool on) { m_model.setMicrophone(on); });
    connect(m_systemAudio, &QAbstractButton::toggled, this,
            [this](bool on) { m_model.setSystemAudio(on); });
    connect(m_consent, &QAbstractButton::toggled, this,
            [this](bool on) { m_model.setAcknowledged(on); });
    connect(m_source, &QAbstractButton::clicked, this, [this] { m_model.chooseSources(); });
    return card;
}

// Takes the whole profile from the model, lets `change` alter it and sets the whole back. Starting
// from the model's current profile keeps the other fields: typing a role leaves the job
// description and the experience as they are.
void PreparePage::editProfile(const std::function<void(CandidateProfile &)> &change)
{
    CandidateProfile profile = m_model.profile();
    change(profile);
    m_model.setProfile(std::move(profile));
}

void PreparePage::syncTexts()
{
    // The literals hold Arabic in UTF-8 and must be decoded as such; the Latin-1 decoding used for
    // the plain ASCII mode values would garble them.
    const auto t = [this](const char *english, const char *arabic) {
        return m_model.t(QString::fromUtf8(english), QString::fromUtf8(arabic));
    };
    m_heroTitle->showText(
        t("Find your words.\nShow your strengths.", "اعثر على كلماتك.\nأظهر نقاط قوتك."));
    m_heroSubtitle->showText(
        t("A little preparation. A clearer conversation.", "قليل من التحضير. حوار أكثر وضوحًا."));
    m_sceneTitle->setText(t("Set the scene", "جهّز سياق المقابلة"));
    m_role->setPlaceholderText(
        t("Target role, e.g. Product designer", "الدور المستهدف، مثل مصمم منتجات"));
    // Each field is read by the words that label it on screen.
    m_role->setAccessibleName(m_role->placeholderText());
    m_jobCaption->showText(t("Job description (optional)", "الوصف الوظيفي (اختياري)"));
    // Reads the caption back, so the caption must get its new wording first; in the other order
    // the accessible name would stay one language behind. The same holds for the experience field
    // below.
    m_job->edit()->setAccessibleName(m_jobCaption->text());
    m_experienceCaption->showText(t("Your experience · reviewed by you", "خبرتك · بعد مراجعتك"));
    m_experience->edit()->setAccessibleName(m_experienceCaption->text());
    m_import->setText(t("Import TXT", "استيراد TXT"));
    m_import->updateGeometry();
    m_note->showText(t("Use only real experience. Saved preparation is encrypted on this computer.",
                       "استخدم خبراتك الحقيقية فقط. يتم تشفير التحضير المحفوظ على هذا الجهاز."));
    m_save->setText(t("Save preparation", "حفظ التحضير"));
    m_save->updateGeometry();
    m_delete->setText(t("Delete profile", "حذف الملف"));
    m_delete->updateGeometry();
    m_sessionTitle->showText(t("Choose your session", "اختر جلستك"));
    // The widget around the segments is not kept as a member. It is reached as the parent of the
    // first button, which requires the group to hold at least one.
    m_modes->buttons().first()->parentWidget()->setAccessibleName(t("Mode", "الوضع"));
    const auto segments = m_modes->buttons();
    for (std::size_t i = 0; i < modeEntries.size(); ++i)
        segments.at(static_cast<qsizetype>(i))
            ->setText(t(modeEntries.at(i).english, modeEntries.at(i).arabic));
    m_modeExplanation->showText(
        t("Source check uses local meters. Live mode sends selected audio for transcription. "
          "Practice uses typed answers without recording.",
          "يستخدم فحص المصدر مؤشرات محلية. يرسل الوضع المباشر الصوت المحدد للتفريغ. يستخدم "
          "التدريب إجابات مكتوبة دون تسجيل."));
    m_microphone->setText(t("Microphone", "الميكروفون"));
    m_systemAudio->setText(t("Selected system audio", "صوت النظام المحدد"));
    m_consent->setText(t("I have appropriate permission and will follow the interview's rules.",
                         "لدي الإذن المناسب وسألتزم بقواعد المقابلة."));
}

// Brings the widgets up to the model's values and locks what may not change during a session. It
// can run in the middle of the user's typing, since each edit sets the profile, so the text fields
// are touched only when their content differs.
void PreparePage::sync()
{
    const CandidateProfile profile = m_model.profile();
    // QLineEdit::setText moves the cursor to the end. Without the comparison, a letter typed in
    // the middle of the role could throw the cursor out of place.
    if (m_role->text() != profile.role)
        m_role->setText(profile.role);
    m_job->showText(profile.jobDescription);
    m_experience->showText(profile.experience);

    // An active phase locks the mode, both audio choices and the source button; the consent box
    // takes no part in that lock.
    const auto state = PreparePageState::make(m_model.phase(), m_model.systemAudio(),
                                              selectedSourceName(m_model.screen()));
    // Not exclusive while set, so a mode outside the three leaves every
    // segment off.
    m_modes->setExclusive(false);
    const auto segments = m_modes->buttons();
    for (std::size_t i = 0; i < modeEntries.size(); ++i) {
        auto *segment = segments.at(static_cast<qsizetype>(i));
        // With the mode "live", only the second segment compares equal and is shown as on.
        showChecked(segment, m_model.mode() == QString::fromLatin1(modeEntries.at(i).value));
        segment->setEnabled(state.sessionChoicesEnabled);
    }
    // Exclusive again before the user can click, or two modes could be on at once.
    m_modes->setExclusive(true);
    showChecked(m_microphone, m_model.microphone());
    m_microphone->setEnabled(state.sessionChoicesEnabled);
    showChecked(m_systemAudio, m_model.systemAudio());
    m_systemAudio->setEnabled(state.sessionChoicesEnabled);
    m_source->setVisible(state.sourceButtonShown);
    m_source->setEnabled(state.sessionChoicesEnabled);
    // Three cases: system audio on with a source chosen shows that source's name; on with none
    // chosen shows the prompt; off gives no name either, so the prompt is set on a button that is
    // hidden.
    m_source->setText(state.sourceButtonName ? ActionButton::literal(*state.sourceButtonName)
                                             : m_model.t(QStringLiteral("Choose audio source"),
                                                         QStringLiteral("اختر مصدر الصوت")));
    m_source->updateGeometry();
    showChecked(m_consent, m_model.acknowledged());
}

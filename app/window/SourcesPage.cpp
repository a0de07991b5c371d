/*
 * Builds four cards for microphone, system audio and screen, automatic help, and screen sharing,
 * and keeps them in step with the model. User actions go straight to the model or its screen port,
 * and the model's change signals lead back to one full refresh that reads everything again. Fixed
 * texts are rewritten separately on a language change. The picker and the transcript rows are
 * updated with care not to disturb what the user has open or selected. The card builders must run
 * first, because the refreshes use their widgets unchecked.
 */
#include "SourcesPage.h"

#include "ScreenshotView.h"
#include "SourcesPageState.h"
#include "SymbolTitle.h"
#include "TextButton.h"

#include "kit/ActionButton.h"
#include "kit/Card.h"
#include "kit/CheckBox.h"
#include "kit/ShownChecked.h"
#include "kit/SourceMeter.h"
#include "kit/ThemedLabel.h"

#include "model/AppModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Opacity of transcript text that is not final yet; final text is drawn at 1.0.
constexpr double partialOpacity = 0.65;

// A header row: the card's title, a flexible space and its checkbox, whose
// own label stays empty.
QCheckBox *addHeader(Card *card, SymbolTitle *title, const QString &name)
{
    auto *toggle = new CheckBox(card);
    toggle->setObjectName(name);
    auto *row = new QHBoxLayout;
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(toggle);
    card->contentLayout()->addLayout(row);
    return toggle;
}

// Level of one track. A track missing from the map reads 0, and find is used because operator[]
// would need a map that can be changed.
double meter(const std::map<Track, double> &meters, Track track)
{
    const auto found = meters.find(track);
    return found == meters.end() ? 0 : found->second;
}

} // namespace

SourcesPage::SourcesPage(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("window.page.sources"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);
    m_title = ThemedLabel::wrapping(ThemedLabel::Role::text, 30, this, QFont::DemiBold);
    page->addWidget(m_title);
    // The builders create the widgets that syncTexts and sync write to, so they come before both
    // the connections and the first refresh.
    page->addWidget(buildMicrophoneCard());
    page->addWidget(buildScreenCard());
    page->addWidget(buildHelpCard());
    page->addWidget(buildSharingCard());
    // Height the column offers beyond the cards' own stays below them.
    page->addStretch(1);

    // Connected before the loop below, which also connects localeChanged. Slots run in connection
    // order, so the fixed texts change first and sync then redoes the picker prompt and speaker
    // names in the new language.
    connect(&m_model, &AppModel::localeChanged, this, &SourcesPage::syncTexts);
    // The list works because these signals all have the same member function type. One that
    // carries an argument would not fit and needs its own connect. All of them share the full
    // refresh, so no signal has to know which widgets it affects.
    for (const auto signal : { &AppModel::microphoneChanged, &AppModel::systemAudioChanged,
                               &AppModel::automaticHelpChanged, &AppModel::automaticStatusChanged,
                               &AppModel::modeChanged, &AppModel::phaseChanged,
                               &AppModel::metersChanged, &AppModel::currentChanged,
                               &AppModel::localeChanged, &AppModel::microphoneDeviceChanged })
        connect(&m_model, signal, this, &SourcesPage::sync);
    // Fills the page for the first time, as the signals only report changes from here on.
    syncTexts();
    sync();
    // The device the user checks here is the one the server offers now.
    m_model.refreshMicrophoneDevice();
}

// Builds the microphone card: switch, status, device line, hint and level meter. Texts and meter
// title start empty and are filled by the two refreshes.
QWidget *SourcesPage::buildMicrophoneCard()
{
    auto *card = new Card(this);
    card->setObjectName(QStringLiteral("sources.microphoneCard"));
    m_microphoneTitle = new SymbolTitle(QStringLiteral("mic"), 18, card);
    m_microphone = addHeader(card, m_microphoneTitle, QStringLiteral("sources.microphone"));
    m_microphoneStatus = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 12, card);
    m_microphoneStatus->setObjectName(QStringLiteral("sources.microphoneStatus"));
    card->addWidget(m_microphoneStatus);
    m_microphoneDevice = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 12, card);
    m_microphoneDevice->setObjectName(QStringLiteral("sources.microphoneDevice"));
    card->addWidget(m_microphoneDevice);
    m_microphoneHint = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, card);
    card->addWidget(m_microphoneHint);
    m_microphoneMeter = new SourceMeter(QString(), 0, false, card);
    m_microphoneMeter->setObjectName(QStringLiteral("sources.microphoneMeter"));
    card->addWidget(m_microphoneMeter);
    // The switch passes its new value to the model, and sync later shows the value the model
    // holds, so the model decides what the switch displays.
    connect(m_microphone, &QAbstractButton::toggled, this,
            [this](bool on) { m_model.setMicrophone(on); });
    return card;
}

// Builds the card for system audio and screen capture: the switch, the source button with its
// picker, the level meter, and the snapshot with its buttons, image and caption. Which of them are
// shown or enabled is left to sync.
QWidget *SourcesPage::buildScreenCard()
{
    auto *card = new Card(this);
    card->setObjectName(QStringLiteral("sources.screenCard"));
    m_screenTitle = new SymbolTitle(QStringLiteral("macwindow"), 18, card);
    m_systemAudio = addHeader(card, m_screenTitle, QStringLiteral("sources.systemAudio"));
    m_screenStatus = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 12, card);
    m_screenStatus->setObjectName(QStringLiteral("sources.screenStatus"));
    card->addWidget(m_screenStatus);
    m_screenHint = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, card);
    card->addWidget(m_screenHint);

    auto *sourceRow = new QHBoxLayout;
    m_choose = new ActionButton(QString(), ActionButton::Look::secondary, card);
    m_choose->setObjectName(QStringLiteral("sources.choose"));
    m_picker = new QComboBox(card);
    m_picker->setObjectName(QStringLiteral("sources.picker"));
    // The box follows the width of its entries, whose names are known only once the sources are
    // listed.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    sourceRow->addWidget(m_choose);
    sourceRow->addWidget(m_picker);
    sourceRow->addStretch(1);
    card->contentLayout()->addLayout(sourceRow);

    m_systemMeter = new SourceMeter(QString(), 0, false, card);
    m_systemMeter->setObjectName(QStringLiteral("sources.systemMeter"));
    card->addWidget(m_systemMeter);

    auto *snapshotRow = new QHBoxLayout;
    m_snapshot = new ActionButton(QString(), ActionButton::Look::primary, card);
    m_snapshot->setObjectName(QStringLiteral("sources.snapshot"));
    m_clear = new ActionButton(QString(), ActionButton::Look::secondary, card);
    m_clear->setObjectName(QStringLiteral("sources.clear"));
    snapshotRow->addWidget(m_snapshot);
    snapshotRow->addWidget(m_clear);
    snapshotRow->addStretch(1);
    card->contentLayout()->addLayout(snapshotRow);

    m_image = new ScreenshotView(card);
    m_image->setObjectName(QStringLiteral("sources.image"));
    card->addWidget(m_image);
    m_caption = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 12, card);
    m_caption->setObjectName(QStringLiteral("sources.caption"));
    card->addWidget(m_caption);

    connect(m_systemAudio, &QAbstractButton::toggled, this,
            [this](bool on) { m_model.setSystemAudio(on); });
    connect(m_choose, &QAbstractButton::clicked, this, [this] { m_model.chooseSources(); });
    // activated fires only for a choice made by the user, not for setCurrentIndex. syncPicker can
    // therefore move the selection without writing it back to the screen port.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        // The id is read from the entry's data, not from its visible name; the prompt entry
        // carries an empty id, so choosing it passes that on.
        m_model.screen().setSelectedID(m_picker->itemData(index).toString());
    });
    connect(m_snapshot, &QAbstractButton::clicked, this, [this] { m_model.snapshot(); });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_model.screen().clear(); });
    return card;
}

// Builds the automatic help card with its switch, explanation and status, and the recent
// transcript below them.
QWidget *SourcesPage::buildHelpCard()
{
    auto *card = new Card(this);
    card->setObjectName(QStringLiteral("sources.helpCard"));
    m_automaticHelp = new CheckBox(card);
    m_automaticHelp->setObjectName(QStringLiteral("sources.automaticHelp"));
    // This checkbox carries its own label, unlike those in the header rows, so its font is
    // enlarged to serve as the card's title.
    QFont toggleFont = m_automaticHelp->font();
    toggleFont.setPixelSize(17);
    toggleFont.setWeight(QFont::DemiBold);
    m_automaticHelp->setFont(toggleFont);
    card->addWidget(m_automaticHelp);
    m_helpText = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, card);
    card->addWidget(m_helpText);
    m_helpStatus = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 12, card);
    m_helpStatus->setObjectName(QStringLiteral("sources.helpStatus"));
    card->addWidget(m_helpStatus);

    // Title, rows and note share one container, so a single setVisible hides the whole section
    // when there is no transcript.
    m_transcript = new QWidget(card);
    m_transcript->setObjectName(QStringLiteral("sources.transcript"));
    m_transcript->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *transcript = new QVBoxLayout(m_transcript);
    transcript->setContentsMargins(0, 0, 0, 0);
    transcript->setSpacing(Card::spacing);
    m_transcriptTitle
        = ThemedLabel::wrapping(ThemedLabel::Role::text, 15, m_transcript, QFont::DemiBold);
    transcript->addWidget(m_transcriptTitle);
    // The rows have a layout to themselves, so a row's index in it equals its position in the
    // recent list. syncTranscript depends on that when it orders them.
    m_segments = new QVBoxLayout;
    m_segments->setSpacing(Card::spacing);
    transcript->addLayout(m_segments);
    m_transcriptNote = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 11, m_transcript);
    transcript->addWidget(m_transcriptNote);
    card->addWidget(m_transcript);

    connect(m_automaticHelp, &QAbstractButton::toggled, this,
            [this](bool on) { m_model.setAutomaticHelp(on); });
    return card;
}

// Builds the sharing card: an explanation, a button that opens the details through the model, and
// a text button that copies the participant notice.
QWidget *SourcesPage::buildSharingCard()
{
    auto *card = new Card(this);
    card->setObjectName(QStringLiteral("sources.sharingCard"));
    m_sharingTitle = new SymbolTitle(QStringLiteral("eye"), 17, card);
    card->addWidget(m_sharingTitle);
    m_sharingText = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, card);
    m_sharingText->setObjectName(QStringLiteral("sources.sharingText"));
    card->addWidget(m_sharingText);
    auto *row = new QHBoxLayout;
    m_checkSharing = new ActionButton(QString(), ActionButton::Look::secondary, card);
    m_checkSharing->setObjectName(QStringLiteral("sources.checkSharing"));
    m_copyNotice = new TextButton(ThemedLabel::Role::accent, 13, card);
    m_copyNotice->setObjectName(QStringLiteral("sources.copyNotice"));
    row->addWidget(m_checkSharing);
    row->addWidget(m_copyNotice);
    row->addStretch(1);
    card->contentLayout()->addLayout(row);
    connect(m_checkSharing, &QAbstractButton::clicked, this,
            [this] { m_model.openSharingDetails(); });
    connect(m_copyNotice, &QAbstractButton::clicked, this, &SourcesPage::copyParticipantNotice);
    return card;
}

// Rewrites the texts that depend on the language alone. Texts that also depend on state, such as
// the statuses, the picker prompt and the speaker names, belong to sync.
void SourcesPage::syncTexts()
{
    // The literals hold UTF-8 bytes, so they are converted explicitly before the model picks one
    // of the two languages.
    const auto t = [this](const char *english, const char *arabic) {
        return m_model.t(QString::fromUtf8(english), QString::fromUtf8(arabic));
    };
    m_title->showText(t("Choose what Tesrano can hear.", "اختر ما يمكن لـ Tesrano سماعه."));
    m_microphoneTitle->setText(t("Microphone", "الميكروفون"));
    // The switches carry no label of their own: the card titles beside them name them.
    m_microphone->setAccessibleName(t("Microphone", "الميكروفون"));
    m_microphoneHint->showText(
        t("Captures your voice only after Start. Use headphones to reduce speaker echo.",
          "يلتقط صوتك بعد البدء فقط. استخدم سماعات الرأس لتقليل صدى مكبر الصوت."));
    m_microphoneMeter->setTitle(t("You", "أنت"));
    m_screenTitle->setText(t("Selected system audio & screen", "صوت النظام والشاشة المحددان"));
    m_systemAudio->setAccessibleName(
        t("Selected system audio & screen", "صوت النظام والشاشة المحددان"));
    m_screenHint->showText(
        t("Select a source. Browser audio may include other tabs. Display capture can contain "
          "sensitive fields; review every snapshot.",
          "اختر مصدرًا. قد يشمل صوت المتصفح علامات تبويب أخرى. قد تتضمن الشاشة حقولًا حساسة؛ "
          "راجع كل لقطة."));
    m_choose->setText(t("Choose / refresh sources", "اختيار / تحديث المصادر"));
    m_picker->setAccessibleName(t("Source", "المصدر"));
    m_systemMeter->setTitle(t("Remote audio", "صوت الطرف الآخر"));
    m_snapshot->setText(t("Take snapshot", "التقاط صورة"));
    m_clear->setText(t("Clear image", "مسح الصورة"));
    m_automaticHelp->setText(
        t("Automatic interview help · Preview", "مساعدة المقابلة التلقائية · معاينة"));
    m_helpText->showText(
        t("Select your microphone and meeting audio, then start Live mode. Suggestions wait for a "
          "pause and stay quiet while you speak. Use headphones. Each automatic check uses one AI "
          "request, even when no answer is needed; up to 10 checks per session.",
          "اختر الميكروفون وصوت الاجتماع، ثم ابدأ الوضع المباشر. تنتظر الاقتراحات توقف الكلام ولا "
          "تظهر أثناء حديثك. استخدم سماعات الرأس. يستهلك كل فحص طلب ذكاء اصطناعي حتى عند عدم "
          "الحاجة لإجابة؛ بحد أقصى 10 فحوص لكل جلسة."));
    m_transcriptTitle->showText(t("Recent transcript", "التفريغ الأخير"));
    m_transcriptNote->showText(
        t("Meeting audio may include several people. Speaker identities are not verified.",
          "قد يتضمن صوت الاجتماع عدة أشخاص. لم يتم التحقق من هويات المتحدثين."));
    m_sharingTitle->setText(t("Screen-sharing exclusion", "الاستثناء من مشاركة الشاشة"));
    m_sharingText->showText(
        t("The eye control requests capture exclusion while keeping your assistant visible, but "
          "this desktop cannot keep the panel out of other programs' capture. Support depends on "
          "the meeting app and sharing mode. Verify with a receiving participant; our own snapshot "
          "filtering does not prove remote exclusion.",
          "يطلب زر العين الاستثناء من الالتقاط مع إبقاء المساعد ظاهرًا لك، لكن سطح المكتب هذا لا "
          "يستطيع إبقاء اللوحة خارج التقاط البرامج الأخرى. يعتمد الدعم على تطبيق الاجتماع ووضع "
          "المشاركة. تحقق مع أحد المشاركين المستقبِلين؛ تصفية لقطاتنا نفسها لا تثبت الاستثناء عن "
          "بُعد."));
    m_checkSharing->setText(t("Check sharing support", "فحص دعم المشاركة"));
    m_copyNotice->setText(t("Copy participant notice", "نسخ إشعار المشاركين"));
    // The explicit list type turns the different button classes into QWidget pointers; a plain
    // braced list could not deduce one common type. The button widths depend on the new texts, so
    // their layouts are told to measure again.
    for (auto *button : std::initializer_list<QWidget *> { m_choose, m_snapshot, m_clear,
                                                           m_checkSharing, m_copyNotice })
        button->updateGeometry();
}

// Reads the whole state from the model and writes it to every card. It also runs on every meter
// change, so the costlier parts, decoding the snapshot and rebuilding lists, are skipped when
// their input is unchanged.
void SourcesPage::sync()
{
    const ScreenContextPort &screen = m_model.screen();
    QStringList ids;
    for (const auto &source : screen.sources())
        ids.append(source.id);
    // Read once and used both for the snapshotHeld flag and for the image, so the two cannot
    // disagree within one refresh.
    const QByteArray png = screen.snapshotPng();
    // The rules for what is enabled, active or shown are applied in SourcesPageState from these
    // plain values; the code below only carries out the result.
    const auto state = SourcesPageState::make({
        .phase = m_model.phase(),
        .microphone = m_model.microphone(),
        .systemAudio = m_model.systemAudio(),
        .sourceIDs = ids,
        .selectedID = screen.selectedID(),
        .snapshotHeld = !png.isEmpty(),
    });
    const auto meters = m_model.meters();

    showChecked(m_microphone, m_model.microphone());
    m_microphone->setEnabled(state.sourceChoicesEnabled);
    m_microphoneStatus->showText(m_model.capture().microphoneState());
    const QString device = m_model.microphoneLine();
    m_microphoneDevice->showText(device);
    // Without a device line the label is hidden, so it leaves no empty gap in the card.
    m_microphoneDevice->setVisible(!device.isEmpty());
    m_microphoneMeter->setValue(meter(meters, Track::microphone));
    m_microphoneMeter->setActive(state.microphoneMeterActive);

    showChecked(m_systemAudio, m_model.systemAudio());
    m_systemAudio->setEnabled(state.sourceChoicesEnabled);
    m_screenStatus->showText(screen.permission());
    m_choose->setEnabled(state.sourceChoicesEnabled);
    // Runs before the picker's visibility is set, so its entries are current when it appears.
    syncPicker();
    m_picker->setVisible(state.pickerShown);
    m_picker->setEnabled(state.sourceChoicesEnabled);
    m_systemMeter->setValue(meter(meters, Track::system));
    m_systemMeter->setActive(state.systemMeterActive);
    m_snapshot->setEnabled(state.snapshotEnabled);
    m_clear->setVisible(state.snapshotShown);
    // The && skips decoding when no snapshot is to be shown. If one is but its PNG cannot be read,
    // only the image is hidden: the caption and the Clear button stay, so the user can still
    // remove it.
    const bool readable = state.snapshotShown && m_image->showPng(png);
    m_image->setVisible(readable);
    m_caption->setVisible(state.snapshotShown);
    m_caption->showText(screen.snapshotSource());

    showChecked(m_automaticHelp, m_model.automaticHelp());
    m_helpStatus->showText(m_model.automaticHelpStatus());
    syncTranscript();
}

// Brings the entries, the prompt and the selection in line with the screen port, changing only
// what differs.
void SourcesPage::syncPicker()
{
    const ScreenContextPort &screen = m_model.screen();
    const QString prompt = m_model.t(QStringLiteral("Select…"), QStringLiteral("اختر…"));
    const auto sources = screen.sources();
    // Rebuilt only when the list changed, so an open or chosen entry stays.
    if (sources != m_listed || m_picker->count() == 0) {
        // The list is remembered for the next comparison. The count test above is for the first
        // run: two empty lists compare equal, yet the prompt still has to be added.
        m_listed = sources;
        m_picker->clear();
        // The prompt takes index 0, so source i sits at index i + 1 and three sources give four
        // entries.
        m_picker->addItem(prompt, QString());
        for (const auto &source : sources)
            m_picker->addItem(source.name, source.id);
    }
    // After a language change the sources are the same and nothing is rebuilt, so the prompt's
    // text is replaced in place.
    if (m_picker->itemText(0) != prompt)
        m_picker->setItemText(0, prompt);
    // findData gives -1 for an id that is not in the list, and setting index -1 leaves the box
    // with no current entry. A selected source that has disappeared is thus not replaced by
    // another one.
    const int chosen = m_picker->findData(screen.selectedID());
    if (m_picker->currentIndex() != chosen)
        m_picker->setCurrentIndex(chosen);
}

// Creates the widgets for one segment without its texts, which syncTranscript fills in. The row is
// a child of the transcript container but is not in the layout yet; the caller inserts it at the
// right position.
SourcesPage::SegmentRow SourcesPage::makeSegmentRow(const QUuid &id)
{
    auto *row = new QWidget(m_transcript);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *speaker = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 11, row, QFont::DemiBold);
    auto *text = ThemedLabel::wrapping(ThemedLabel::Role::text, 13, row);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label takes ownership of the effect. syncTranscript casts the label's effect to this
    // exact type without a check, so each row must get one here and it must not be swapped for
    // another kind.
    text->setGraphicsEffect(new QGraphicsOpacityEffect(text));
    column->addWidget(speaker);
    column->addWidget(text);
    row->setObjectName(QStringLiteral("sources.segment.") + id.toString(QUuid::WithoutBraces));
    return { id, row, speaker, text };
}

// Shows the recent segments in three steps: drop the rows of segments that left the list, create
// or find a row for each remaining one, and put the rows in order.
void SourcesPage::syncTranscript()
{
    const auto current = m_model.current();
    // Without a current session the list is empty, which hides the section and removes any rows
    // left from an earlier one.
    const QList<TranscriptSegment> all
        = current ? current->transcript.segments() : QList<TranscriptSegment>();
    m_transcript->setVisible(!all.isEmpty());
    const auto recent = recentSegments(all);

    // Rows are kept by segment id: one the user is selecting in is never
    // rebuilt while it stays among the recent ones.
    std::erase_if(m_rows, [&recent](const SegmentRow &row) {
        const bool kept = std::ranges::any_of(
            recent, [&row](const TranscriptSegment &s) { return s.id == row.id; });
        // Deleting the row widget also deletes its two labels and takes it out of the layout. The
        // predicate runs once per element, so nothing is deleted twice, and the entry with the
        // dangling pointer is erased right after.
        if (!kept)
            delete row.row;
        return !kept;
    });
    const QString you = m_model.t(QStringLiteral("You"), QStringLiteral("أنت"));
    const QString meeting
        = m_model.t(QStringLiteral("Meeting audio"), QStringLiteral("صوت الاجتماع"));
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const TranscriptSegment &segment = recent.at(i);
        // Looked up by id because m_rows keeps the order of creation, which need not be the order
        // on screen; only the layout is sorted.
        auto found = std::ranges::find(m_rows, segment.id, &SegmentRow::id);
        if (found == m_rows.end()) {
            m_rows.push_back(makeSegmentRow(segment.id));
            // push_back may invalidate iterators, so the new row is fetched again from the end.
            found = std::prev(m_rows.end());
        }
        SegmentRow &row = *found;
        // Speaker, text and opacity are written on every pass, since the language can change and a
        // segment's text can still grow until it is final.
        row.speaker->showText(segment.track == Track::microphone ? you : meeting);
        row.text->showText(segment.displayText());
        // A partial segment is dimmed to 0.65, and the same row goes to full opacity once its
        // segment is final.
        static_cast<QGraphicsOpacityEffect *>(row.text->graphicsEffect())
            ->setOpacity(segment.final ? 1.0 : partialOpacity);
        // Rows before i are already in place, so only a row at the wrong index is moved. When A,
        // B, C becomes B, C, D, deleting A leaves B at 0 and C at 1 untouched; D is not in the
        // layout yet, so indexOf gives -1 and D is inserted at 2. Removing a widget the layout
        // does not hold does nothing.
        if (m_segments->indexOf(row.row) != i) {
            m_segments->removeWidget(row.row);
            m_segments->insertWidget(static_cast<int>(i), row.row);
        }
    }
}

// Puts the notice for the other participants on the clipboard, in the language the interface has
// at the time of the click. The user pastes it into the meeting; nothing is sent from here.
void SourcesPage::copyParticipantNotice()
{
    auto *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_model.t(
        QStringLiteral("With your permission, I would like to use an AI assistant to process "
                       "selected audio and keep interview notes. Please let me know if this is "
                       "not allowed."),
        QStringLiteral("بإذنكم، أود استخدام مساعد ذكاء اصطناعي لمعالجة الصوت المحدد والاحتفاظ "
                       "بملاحظات المقابلة. يرجى إبلاغي إذا كان ذلك غير مسموح.")));
}

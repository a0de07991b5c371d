/*
 * Lays out an introduction column, a one-pixel divider and a demonstration region, and keeps them
 * in step with the model. The constructor builds the widgets mostly without text; sync() then
 * fills in the texts and shows or hides the sign-in parts from the model's present state, and runs
 * again when the locale or account state changes. The loop is a second source: a click on the mock
 * or the end of a wait flips it, and its signal refreshes the demonstration alone. Showing the
 * screen starts the loop, hiding it stops it.
 */
#include "guide/welcome/WelcomeScreen.h"

#include "guide/GuideRules.h"
#include "guide/call/GuideMedia.h"
#include "guide/common/GuideLabel.h"
#include "guide/common/GuideParagraph.h"
#include "guide/instructions/InterfaceLanguageName.h"
#include "guide/welcome/TesraWelcomeMark.h"
#include "guide/welcome/WelcomeAssistantMock.h"
#include "guide/welcome/WelcomeContinueButton.h"
#include "guide/welcome/WelcomeDemonstration.h"
#include "guide/welcome/WelcomeLoop.h"
#include "guide/welcome/WelcomeSignIn.h"
#include "guide/welcome/WelcomeTitle.h"

#include "kit/HexColor.h"
#include "kit/LanguagePicker.h"
#include "kit/ToolbarGlyph.h"

#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace {

constexpr double introductionShare = 0.4;
constexpr int headerInset = 40;
constexpr int footerInset = 30;
constexpr int featureSpacing = 20;

// The introduction column's backdrop: a radial gradient from its centre.
class IntroductionColumn : public QWidget {
public:
    explicit IntroductionColumn(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("guide.welcome.introduction"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QRadialGradient fill(QRectF(rect()).center(), 0.7 * height());
        fill.setColorAt(0, colorFromHex(0x0D1011));
        // Keeps the innermost 30 pixels of the radius flat: at a height of 600 the radius is 420
        // and this stop stands at 30 / 420, about 0.07. The inner max() avoids a division by zero
        // at no height, and min() holds the stop at 1 once the radius falls below 30.
        fill.setColorAt(std::min(1.0, 30.0 / std::max(1.0, 0.7 * height())),
                        colorFromHex(0x0D1011));
        fill.setColorAt(1, colorFromHex(0x060809));
        QPainter(this).fillRect(rect(), fill);
    }
};

class WelcomeDivider : public QWidget {
public:
    explicit WelcomeDivider(QWidget *parent) : QWidget(parent)
    {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor line(Qt::white);
        line.setAlphaF(0.09);
        QPainter(this).fillRect(rect(), line);
    }
};

// For the two texts that are the same in both languages, the brand and the platform's name; the
// translated labels use GuideLabel's own setTracking().
void setTracking(QWidget *widget, double tracking)
{
    QFont font = widget->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    widget->setFont(font);
}

GuideLabel *centred(GuideLabel *label)
{
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The account present at construction is remembered, so that it does not count as an arrival when
// the first account change is reported.
WelcomeScreen::WelcomeScreen(AppModel &model, bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_model(model), m_reduceMotion(reduceMotion),
      m_loop(new WelcomeLoop(model.clock(), this)), m_account(model.auth().accountOwner())
{
    setObjectName(QStringLiteral("guide.welcome"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_introduction = new IntroductionColumn(this);
    auto *column = new QVBoxLayout(m_introduction);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(headerInset);
    column->addStretch(1);
    column->addWidget(buildHeader(m_introduction));
    column->addSpacing(headerInset);
    column->addStretch(1);
    column->addWidget(buildFooter(m_introduction));
    row->addWidget(m_introduction);
    row->addWidget(new WelcomeDivider(this));

    m_demonstration = new WelcomeDemonstration(GuideMedia::folder(), reduceMotion, this);
    row->addWidget(m_demonstration, 1);
    connect(m_demonstration->mock(), &WelcomeAssistantMock::clicked, m_loop, &WelcomeLoop::toggle);
    // A click on the mock reaches the demonstration by this way too: toggle() flips the loop's
    // value and emits changed().
    connect(m_loop, &WelcomeLoop::changed, this, &WelcomeScreen::syncDemonstration);

    connect(&m_model, &AppModel::accountStateChanged, this, &WelcomeScreen::accountStateChanged);
    connect(&m_model, &AppModel::localeChanged, this, &WelcomeScreen::sync);
    // Writes to the labels and the demonstration, so it must follow their creation; before it the
    // translated texts are not yet set.
    sync();
}

QWidget *WelcomeScreen::buildHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *stack = new QVBoxLayout(header);
    stack->setContentsMargins(headerInset, 0, headerInset, 0);
    stack->setSpacing(0);

    auto *brandRow = new QWidget(header);
    brandRow->setObjectName(QStringLiteral("guide.welcome.brandRow"));
    auto *brandLine = new QHBoxLayout(brandRow);
    brandLine->setContentsMargins(0, 0, 0, 0);
    brandLine->setSpacing(10);
    auto *mark = new TesraWelcomeMark(brandRow);
    mark->setObjectName(QStringLiteral("guide.welcome.mark"));
    mark->setFixedSize(27, 27);
    QPalette markColours = mark->palette();
    markColours.setColor(QPalette::WindowText, Qt::white);
    mark->setPalette(markColours);
    brandLine->addWidget(mark, 0, Qt::AlignVCenter);
    auto *brand = new GuideLabel(26, QFont::DemiBold, 1, brandRow);
    brand->setObjectName(QStringLiteral("guide.welcome.brand"));
    brand->setText(QStringLiteral("Tesrano"));
    setTracking(brand, -0.8);
    brandLine->addWidget(brand, 0, Qt::AlignVCenter);
    stack->addWidget(brandRow, 0, Qt::AlignHCenter);
    stack->addSpacing(20);

    m_title = new WelcomeTitle(header);
    stack->addWidget(m_title);

    stack->addSpacing(9);
    m_subtitle = centred(new GuideLabel(18, QFont::Medium, 0.6, header));
    m_subtitle->setTracking(-0.35);
    stack->addWidget(m_subtitle);

    stack->addSpacing(42);
    m_continue = new WelcomeContinueButton(header);
    connect(m_continue, &QAbstractButton::clicked, this,
            [this] { m_model.beginWelcomeSignIn(std::nullopt, std::nullopt); });
    stack->addWidget(m_continue);

    m_waiting = centred(new GuideLabel(12, QFont::Normal, 0.6, header));
    m_waiting->setObjectName(QStringLiteral("guide.welcome.waiting"));
    // The gap above belongs to the label rather than the layout, so it goes away with the label
    // when sync() hides it. Cancel's padding and the notice's margin work the same way.
    m_waiting->setContentsMargins(0, 12, 0, 0);
    stack->addWidget(m_waiting);
    m_cancel = new QPushButton(header);
    m_cancel->setObjectName(QStringLiteral("guide.welcome.cancel"));
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; font-size: 12px; border: none; padding-top: 8px; }"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_model.auth().cancelSignIn(); });
    stack->addWidget(m_cancel, 0, Qt::AlignHCenter);

    m_notice = centred(new GuideLabel(12, QFont::Normal, 0.7, header));
    m_notice->setObjectName(QStringLiteral("guide.welcome.message"));
    m_notice->setContentsMargins(0, 12, 0, 0);
    stack->addWidget(m_notice);
    return header;
}

QWidget *WelcomeScreen::buildFooter(QWidget *parent)
{
    auto *footer = new QWidget(parent);
    auto *stack = new QVBoxLayout(footer);
    stack->setContentsMargins(footerInset, 0, footerInset, 25);
    stack->setSpacing(17);

    // Two lines of its own, wrapped further only in a narrow column.
    m_tagline = new GuideParagraph(12, QFont::Normal, 0.42, 4, footer);
    m_tagline->setAlignment(Qt::AlignCenter);
    m_tagline->setObjectName(QStringLiteral("guide.welcome.tagline"));
    stack->addWidget(m_tagline);

    auto *features = new QWidget(footer);
    features->setObjectName(QStringLiteral("guide.welcome.features"));
    m_features = new QBoxLayout(QBoxLayout::LeftToRight, features);
    m_features->setContentsMargins(0, 0, 0, 0);
    m_features->setSpacing(featureSpacing);
    // The glyph and the name share one widget so that they count as one feature. arrangeFeatures()
    // asks each item of m_features for its widget, so a spacer or a nested layout must not be
    // added there.
    auto *platform = new QWidget(features);
    auto *platformRow = new QHBoxLayout(platform);
    platformRow->setContentsMargins(0, 0, 0, 0);
    platformRow->setSpacing(5);
    auto *computer = new ToolbarGlyph(QStringLiteral("desktopcomputer"), platform);
    computer->setFixedSize(17, 17);
    QPalette faint = computer->palette();
    QColor tint(Qt::white);
    tint.setAlphaF(0.3);
    faint.setColor(QPalette::WindowText, tint);
    computer->setPalette(faint);
    platformRow->addWidget(computer);
    auto *linux = new GuideLabel(14, QFont::Medium, 0.3, platform);
    linux->setObjectName(QStringLiteral("guide.welcome.platform"));
    linux->setText(QStringLiteral("Linux"));
    // The platform's name reads left to right in every language.
    setTracking(linux, -0.5);
    platformRow->addWidget(linux);
    m_features->addWidget(platform, 0, Qt::AlignCenter);
    // The three features each have a face of their own: the answers in the
    // serif design. No rounded face is installed for "Multilingual", which
    // keeps the system face at its weight. Tracking only pulls Latin
    // letters together: in Arabic it would break their joins.
    m_liveAnswers = new GuideLabel(17, QFont::Medium, 0.3, features);
    m_liveAnswers->setObjectName(QStringLiteral("guide.welcome.liveAnswers"));
    QFont serif = m_liveAnswers->font();
    serif.setFamilies({ QStringLiteral("serif") });
    serif.setStyleHint(QFont::Serif);
    m_liveAnswers->setFont(serif);
    m_liveAnswers->setTracking(-0.6);
    m_features->addWidget(m_liveAnswers, 0, Qt::AlignCenter);
    m_multilingual = new GuideLabel(14, QFont::DemiBold, 0.3, features);
    m_multilingual->setObjectName(QStringLiteral("guide.welcome.multilingual"));
    m_multilingual->setTracking(-0.4);
    m_features->addWidget(m_multilingual, 0, Qt::AlignCenter);
    stack->addWidget(features, 0, Qt::AlignHCenter);

    auto *languages = new QWidget(footer);
    auto *languageRow = new QHBoxLayout(languages);
    languageRow->setContentsMargins(0, 0, 0, 0);
    languageRow->setSpacing(6);
    languageRow->addWidget(new LanguagePicker(m_model, languages));
    m_language = new GuideLabel(10, QFont::Normal, 0.4, languages);
    m_language->setObjectName(QStringLiteral("guide.welcome.language"));
    languageRow->addWidget(m_language);
    stack->addWidget(languages, 0, Qt::AlignHCenter);
    return footer;
}

// Writes the whole screen anew from the model rather than following single changes, so it can run
// at any time after construction and in any order with the model's signals.
void WelcomeScreen::sync()
{
    const auto t = [this](const char *english, const char *arabic) {
        return m_model.t(QString::fromUtf8(english), QString::fromUtf8(arabic));
    };
    const AuthPort &auth = m_model.auth();
    // A single state decides what is visible, so the parts cannot contradict each other: waiting
    // disables Continue and shows the hint and Cancel, notice shows the message, and ready and
    // signedIn show neither.
    const WelcomeSignInState state
        = WelcomeSignIn::state(auth.busy(), auth.signedIn(), auth.message().has_value());
    const bool waiting = state == WelcomeSignInState::waiting;

    m_title->setText(t("Welcome to Tesrano", "مرحبًا بك في Tesrano"));
    m_subtitle->showText(t("Your real-time AI assistant", "مساعدك الذكي في الوقت الفعلي"));
    m_continue->setText(waiting ? t("Waiting for sign-in…", "بانتظار تسجيل الدخول…")
                                : t("Continue", "متابعة"));
    m_continue->setEnabled(WelcomeSignIn::continueEnabled(state));
    m_waiting->showText(t("Complete sign-in in your browser. You’ll return here automatically.",
                          "أكمل تسجيل الدخول في المتصفح. ستعود إلى هنا تلقائيًا."));
    m_waiting->setVisible(waiting);
    m_cancel->setText(t("Cancel", "إلغاء"));
    m_cancel->setVisible(waiting);
    // The service's own words, as it holds them.
    m_notice->showText(auth.message().value_or(QString()));
    // A message can be present and stay hidden: with busy true the state is waiting, whatever the
    // message, so its text is set above but not shown.
    m_notice->setVisible(state == WelcomeSignInState::notice);
    m_tagline->showPlainText(t("Stay present in the conversation.\nLet Tesrano help with the next "
                               "words.",
                               "ابقَ حاضرًا في الحوار.\nودع Tesrano يساعدك في الكلمات التالية."));
    m_liveAnswers->showText(t("Live answers", "إجابات فورية"));
    m_multilingual->showText(t("Multilingual", "متعدد اللغات"));
    m_language->showText(interfaceLanguageName(m_model.locale()));
    // New words have new widths, so a row that fitted in one language may have to be stacked in
    // the other.
    arrangeFeatures();
    syncDemonstration();
    update();
}

void WelcomeScreen::accountStateChanged()
{
    // The old and new accounts are compared before m_account is overwritten. With "a" stored and
    // "b" reported at step 0 the sign-in begins; a second report of "b" finds no difference.
    std::optional<QString> account = m_model.auth().accountOwner();
    const bool begins
        = WelcomeSignIn::begins(m_account, account, GuideRules::step(m_model.tutorialStep()));
    // Stored before the calls below: should either lead back into this slot, the account no longer
    // counts as new and the sign-in is not begun twice.
    m_account = std::move(account);
    sync();
    if (begins)
        m_model.beginWelcomeSignIn(std::nullopt, std::nullopt);
}

void WelcomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each show begins a new run with the answer's starting state, whatever a click or the last
    // run left behind.
    m_loop->start(m_reduceMotion);
}

void WelcomeScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_loop->stop();
}

void WelcomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Set before arrangeFeatures(), which measures the column: a screen 1000 wide gives 400, and
    // any fraction is cut off.
    m_introduction->setFixedWidth(static_cast<int>(width() * introductionShare));
    arrangeFeatures();
}

void WelcomeScreen::arrangeFeatures()
{
    // The three features stand in a row; in a column too narrow for the row
    // they stand one above the other rather than being cut.
    int row = featureSpacing * (m_features->count() - 1);
    // Adds up the preferred widths, not the present ones, and the constant gap, not the layout's,
    // so the result does not depend on whether the features are stacked now and the choice cannot
    // swing back and forth.
    for (int i = 0; i < m_features->count(); ++i)
        row += m_features->itemAt(i)->widget()->sizeHint().width();
    // In a column of 400 the footer's margins leave 340; features of 90, 110 and 85 with two gaps
    // of 20 need 325 and stay in a row, while 20 more would stack them.
    const int room = m_introduction->width() - 2 * footerInset;
    const bool stacked = row > room;
    m_features->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_features->setSpacing(stacked ? 4 : featureSpacing);
}

void WelcomeScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), colorFromHex(0x090B0C));
}

// Kept apart from sync() so that a flip of the loop leaves the column's texts and the sign-in
// state alone. The translator is passed along with the flag, so the demonstration gets its words
// in the model's current language.
void WelcomeScreen::syncDemonstration()
{
    m_demonstration->sync(m_loop->showingAnswer(),
                          [this](const QString &english, const QString &arabic) {
                              return m_model.t(english, arabic);
                          });
}

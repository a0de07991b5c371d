/*
 * Builds the widgets once and then fills them from the model through two functions: syncTexts()
 * sets the texts that depend on the language alone, and sync() sets what depends on state,
 * including the texts that change with it. Input goes the other way: handlers call the model or
 * its sign-in service, and the page follows when a model signal runs sync() again. Both functions
 * use the widget pointers without a check, so the three build functions and the title must come
 * before the first call of either.
 */
#include "AccountPage.h"

#include "AccountSignIn.h"

#include "kit/ActionButton.h"
#include "kit/Card.h"
#include "kit/CheckBox.h"
#include "kit/LanguagePicker.h"
#include "kit/ShownChecked.h"
#include "kit/Tag.h"
#include "kit/Theme.h"
#include "kit/ThemedLabel.h"

#include "model/AppModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

AccountPage::AccountPage(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("window.page.account"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);
    page->addWidget(buildPreferences());
    m_title = ThemedLabel::wrapping(ThemedLabel::Role::text, 32, this, QFont::DemiBold);
    m_title->setObjectName(QStringLiteral("account.title"));
    page->addWidget(m_title);
    page->addWidget(buildSignInCard());
    page->addWidget(buildConnectionsCard());
    page->addStretch(1);

    // Qt calls slots in the order they were connected, so a language change runs syncTexts() first
    // and sync() after it. Both are needed, since sync() owns the translated texts of the tag, the
    // sign-in button and the taskbar note.
    connect(&m_model, &AppModel::localeChanged, this, &AccountPage::syncTexts);
    // A braced list has a single element type, so a signal can join this loop only if its
    // signature matches the others.
    for (const auto signal : { &AppModel::localeChanged, &AppModel::appearanceChanged,
                               &AppModel::showDockChanged, &AppModel::trayAvailableChanged })
        connect(&m_model, signal, this, &AccountPage::sync);
    connect(&m_model, &AppModel::accountStateChanged, this, &AccountPage::sync);
    // No signal has arrived yet, so these two calls give the empty widgets their first texts and
    // state.
    syncTexts();
    sync();
}

// Nothing to delete by hand: the widgets have this page as their direct or indirect parent, and Qt
// destroys them with it. The model is only referenced and must outlive the page.
AccountPage::~AccountPage() = default;

QWidget *AccountPage::buildPreferences()
{
    auto *row = new QWidget(this);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *appearance = new QWidget(row);
    appearance->setFixedWidth(appearanceWidth);
    auto *picker = new QHBoxLayout(appearance);
    picker->setContentsMargins(0, 0, 0, 0);
    m_appearanceLabel = new QLabel(appearance);
    m_appearanceLabel->setTextFormat(Qt::PlainText);
    m_appearance = new QComboBox(appearance);
    m_appearance->setObjectName(QStringLiteral("account.appearance"));
    // The items start without text, which syncTexts() sets by index, while the item data holds the
    // value for the model. The order matters in three places: index 0 is dark and 1 is light here,
    // in syncTexts() and in sync().
    m_appearance->addItem(QString(), QStringLiteral("dark"));
    m_appearance->addItem(QString(), QStringLiteral("light"));
    picker->addWidget(m_appearanceLabel);
    picker->addWidget(m_appearance, 1);
    line->addWidget(appearance);
    line->addStretch(1);
    line->addWidget(new LanguagePicker(m_model, row));
    // activated fires only on a choice by the user, so the setCurrentIndex() in sync() does not
    // come back here as a new setting. Choosing index 1 passes "light" to the model.
    connect(m_appearance, &QComboBox::activated, this,
            [this](int index) { m_model.setAppearance(m_appearance->itemData(index).toString()); });
    return row;
}

QWidget *AccountPage::buildSignInCard()
{
    auto *card = new Card(this);
    card->setObjectName(QStringLiteral("account.signInCard"));
    m_signInTitle = ThemedLabel::wrapping(ThemedLabel::Role::text, 20, card, QFont::DemiBold);
    card->addWidget(m_signInTitle);
    m_signInText = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, card);
    card->addWidget(m_signInText);

    m_origin = new QLineEdit(card);
    m_origin->setObjectName(QStringLiteral("account.origin"));
    // An address reads left to right in every language.
    m_origin->setLayoutDirection(Qt::LeftToRight);
    m_origin->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->addWidget(m_origin);

    auto *signInRow = new QHBoxLayout;
    // Tag and buttons are all created here with empty texts; sync() decides which of them the row
    // shows, so signing in or out never rebuilds the card.
    m_accountTag = new Tag(QString(), std::nullopt, card);
    m_accountTag->setObjectName(QStringLiteral("account.tag"));
    m_signOut = new ActionButton(QString(), ActionButton::Look::secondary, card);
    m_signOut->setObjectName(QStringLiteral("account.signOut"));
    m_signIn = new ActionButton(QString(), ActionButton::Look::primary, card);
    m_signIn->setObjectName(QStringLiteral("account.signIn"));
    signInRow->addWidget(m_accountTag);
    signInRow->addWidget(m_signOut);
    signInRow->addWidget(m_signIn);
    signInRow->addStretch(1);
    card->contentLayout()->addLayout(signInRow);

    m_message = ThemedLabel::wrapping(ThemedLabel::Role::warning, 13, card);
    m_message->setObjectName(QStringLiteral("account.message"));
    card->addWidget(m_message);
    m_privacy = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, card);
    card->addWidget(m_privacy);
    m_taskbar = new CheckBox(card);
    m_taskbar->setObjectName(QStringLiteral("account.taskbar"));
    card->addWidget(m_taskbar);
    m_taskbarNote = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, card);
    m_taskbarNote->setObjectName(QStringLiteral("account.taskbarNote"));
    card->addWidget(m_taskbarNote);
    m_replay = new ActionButton(QString(), ActionButton::Look::secondary, card);
    m_replay->setObjectName(QStringLiteral("account.replayTutorial"));
    card->addWidget(m_replay);

    // textEdited reports typing but not setText(), so the address that sync() writes into the
    // field is not sent back to the service.
    connect(m_origin, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.auth().setBaseURL(text); });
    connect(m_signIn, &QAbstractButton::clicked, this,
            [this] { m_model.auth().signIn(std::nullopt, std::nullopt); });
    connect(m_signOut, &QAbstractButton::clicked, this, [this] { m_model.signOut(); });
    // Unlike textEdited above, toggled also fires when code changes the check mark, so a change
    // made from sync() must not be mistaken for a user's choice. That is why sync() sets the box
    // through showChecked().
    connect(m_taskbar, &QAbstractButton::toggled, this,
            [this](bool on) { m_model.setShowDock(on); });
    connect(m_replay, &QAbstractButton::clicked, this, &AccountPage::replayTutorialRequested);
    return card;
}

QWidget *AccountPage::buildConnectionsCard()
{
    auto *card = new Card(this);
    card->setObjectName(QStringLiteral("account.connectionsCard"));
    m_connectionsTitle = ThemedLabel::wrapping(ThemedLabel::Role::text, 19, card, QFont::DemiBold);
    card->addWidget(m_connectionsTitle);
    m_connectionsText = ThemedLabel::wrapping(ThemedLabel::Role::secondary, 13, card);
    card->addWidget(m_connectionsText);
    return card;
}

void AccountPage::syncTexts()
{
    // The literals hold UTF-8 bytes, Arabic included, so they are decoded as UTF-8 before the
    // model picks the language.
    const auto t = [this](const char *english, const char *arabic) {
        return m_model.t(QString::fromUtf8(english), QString::fromUtf8(arabic));
    };
    m_appearanceLabel->setText(t("Appearance", "المظهر"));
    m_appearance->setItemText(0, t("Dark", "داكن"));
    m_appearance->setItemText(1, t("Light", "فاتح"));
    m_title->showText(t("Your account", "حسابك"));
    m_signInTitle->showText(t("Browser sign-in", "تسجيل الدخول بالمتصفح"));
    m_signInText->showText(
        t("Sign-in does not require payment. Google and email availability depend on your "
          "configured identity provider.",
          "لا يتطلب تسجيل الدخول دفعًا. يعتمد توفر Google والبريد الإلكتروني على مزود الهوية "
          "المهيأ."));
    m_origin->setPlaceholderText(t("Gateway origin", "عنوان الخادم"));
    // The placeholder disappears once the field has text, so the accessible name carries the same
    // words for screen readers. It is read back from the field and must follow the line above.
    m_origin->setAccessibleName(m_origin->placeholderText());
    // A single & in a button text marks a shortcut letter in Qt; the doubled one shows as one
    // plain &.
    m_signOut->setText(
        t("Sign out && clear local account data", "تسجيل الخروج ومسح بيانات الحساب المحلية"));
    m_privacy->showText(
        t("Cloud processing sends selected content to speech and AI providers. Local history "
          "sync is off. No provider API key belongs in this app.",
          "ترسل المعالجة السحابية المحتوى المحدد إلى مزودي الصوت والذكاء الاصطناعي. مزامنة "
          "السجل متوقفة. لا تُخزن مفاتيح المزود في هذا التطبيق."));
    // Capture exclusion leaves the taskbar entry alone here, as the note under
    // the toggle says; the toggle names no condition it does not have.
    m_taskbar->setText(t("Show taskbar icon", "عرض أيقونة شريط المهام"));
    m_replay->setText(t("Replay tutorial", "إعادة الشرح"));
    m_connectionsTitle->showText(t("Optional connections", "اتصالات اختيارية"));
    m_connectionsText->showText(
        t("Google Calendar and cloud history sync are unavailable in this build.",
          "تقويم Google ومزامنة السجل السحابية غير متاحة في هذا الإصدار."));
    // A translation can be wider or narrower than the text before it, so the layout is told to ask
    // for the size again. The sign-in button is absent because sync() sets its text and does this
    // itself.
    for (auto *button : { m_signOut, m_replay })
        button->updateGeometry();
}

void AccountPage::sync()
{
    // The three flags become one row state, and the rest of the row follows from it. Signed out
    // and busy, for example, gives waitingForBrowser: the address is locked, the tag and sign-out
    // are hidden, and the sign-in button is visible but disabled.
    const AuthPort &auth = m_model.auth();
    const auto state
        = AccountSignInState::make(auth.signedIn(), auth.hasRealAccount(), auth.busy());
    // Any value other than "light" shows as dark, index 0.
    m_appearance->setCurrentIndex(m_model.appearance() == QStringLiteral("light") ? 1 : 0);
    // setText() moves the cursor to the end and drops the undo history, so the field is left alone
    // while it already matches. Otherwise a sync during typing would disturb the user.
    if (m_origin->text() != auth.baseURL())
        m_origin->setText(auth.baseURL());
    m_origin->setEnabled(state.originEditable);

    const bool signedIn
        = state.row == AccountSignIn::signedIn || state.row == AccountSignIn::syntheticAccount;
    m_accountTag->setVisible(signedIn);
    m_signOut->setVisible(signedIn);
    m_signIn->setVisible(!signedIn);
    // The colour is looked up on each run, and appearanceChanged leads here, so the tag follows a
    // switch between dark and light.
    const Theme theme = Theme::of(this);
    if (state.row == AccountSignIn::syntheticAccount) {
        m_accountTag->setText(m_model.t(QStringLiteral("SYNTHETIC TEST ACCOUNT"),
                                        QStringLiteral("حساب اختبار اصطناعي")));
        m_accountTag->setColor(theme.warning);
    } else {
        // This branch also runs while signed out; the text does not show then, because the tag was
        // hidden above.
        m_accountTag->setText(
            m_model.t(QStringLiteral("SIGNED IN"), QStringLiteral("تم تسجيل الدخول")));
        m_accountTag->setColor(theme.accent);
    }
    const bool waiting = state.row == AccountSignIn::waitingForBrowser;
    m_signIn->setText(waiting ? m_model.t(QStringLiteral("Waiting for browser…"),
                                          QStringLiteral("بانتظار المتصفح…"))
                              : m_model.t(QStringLiteral("Continue in browser"),
                                          QStringLiteral("المتابعة في المتصفح")));
    m_signIn->setEnabled(!waiting);
    m_signIn->updateGeometry();

    const auto message = auth.message();
    m_message->setVisible(message.has_value());
    // Without a message the label is emptied as well as hidden, so no old text stays behind in it.
    m_message->showText(message.value_or(QString()));
    showChecked(m_taskbar, m_model.showDock());
    // Without a tray the entry is the way back to the window: the toggle
    // keeps its value but cannot take the entry away.
    const bool tray = m_model.trayAvailable();
    m_taskbar->setEnabled(tray);
    m_taskbarNote->showText(
        tray ? m_model.t(QStringLiteral("Capture exclusion does not change the taskbar icon on "
                                        "Linux: this setting alone decides it."),
                         QStringLiteral("لا يغيّر استثناء الالتقاط أيقونة شريط المهام على Linux: "
                                        "هذا الإعداد وحده يحددها."))
             : m_model.t(QStringLiteral("This desktop has no tray: the main window keeps its "
                                        "taskbar icon, so you can always reach it."),
                         QStringLiteral("لا توجد علبة نظام على سطح المكتب هذا: تحتفظ النافذة "
                                        "الرئيسية بأيقونتها في شريط المهام لتصل إليها دائمًا.")));
}

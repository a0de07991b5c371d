/*
 * Fills the main window with one of two faces: the workspace, with its header, banners and a
 * single page in a scrolling column, or the guide. Buttons write to the model, and the model's
 * signals call the sync methods, which bring the widgets in line with it. One page exists at a
 * time and is built anew on each switch. Changes of the screen state come through a callback and
 * are passed to the pages as a signal.
 */
#include "MainView.h"

#include "AccountPage.h"
#include "Banner.h"
#include "LibraryPage.h"
#include "PageButton.h"
#include "PreparePage.h"
#include "ShortcutsPage.h"
#include "SourcesPage.h"
#include "SymbolButton.h"

#include "guide/OnboardingView.h"
#include "kit/Brand.h"
#include "kit/Divider.h"
#include "kit/Theme.h"
#include "kit/ThemedLabel.h"
#include "kit/ThinScrollBar.h"

#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>

namespace {

// Pointers to string literals, so the table owns nothing. Symbols are read as Latin-1 and both
// names as UTF-8, which the Arabic needs.
struct PageEntry {
    WorkspacePage page;
    const char *symbol;
    const char *english;
    const char *arabic;
};

// The rows set the order of the header's buttons, and syncTexts finds a row by the page's enum
// value. The order here must therefore match the enum: a page with the value 2 reads the third
// row. A value without a row makes at() throw.
const std::array<PageEntry, 5> pageEntries { {
    { WorkspacePage::prepare, "sparkles", "Prepare", "التحضير" },
    { WorkspacePage::sessions, "rectangle.stack", "Library", "المكتبة" },
    { WorkspacePage::sources, "waveform", "Sources", "المصادر" },
    { WorkspacePage::shortcuts, "keyboard", "Shortcuts", "الاختصارات" },
    { WorkspacePage::account, "person.crop.circle", "Account", "الحساب" },
} };

} // namespace

MainView::MainView(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_faces(new QStackedLayout(this))
{
    // Creates the buttons, banners and column that the sync methods below use without checking, so
    // it comes first.
    m_workspace = buildWorkspace();
    setObjectName(QStringLiteral("window.main"));
    setAutoFillBackground(true);
    m_faces->addWidget(m_workspace);

    connect(&m_model, &AppModel::tutorialVisibleChanged, this, &MainView::syncFace);
    connect(&m_model, &AppModel::permissionSetupVisibleChanged, this, &MainView::syncFace);
    connect(&m_model, &AppModel::appearanceChanged, this, &MainView::syncFace);
    connect(&m_model, &AppModel::localeChanged, this, &MainView::syncFace);
    connect(&m_model, &AppModel::localeChanged, this, &MainView::syncTexts);
    connect(&m_model, &AppModel::pageChanged, this, &MainView::syncPage);
    connect(&m_model, &AppModel::errorChanged, this, &MainView::syncBanners);
    connect(&m_model, &AppModel::noticeChanged, this, &MainView::syncBanners);
    // The model's screen has one callback here and not a signal. Sending it on as screenChanged
    // lets several pages listen, and their connections end when a page is deleted.
    m_model.screen().onPublishedChange = [this] { emit screenChanged(); };
    // The signals report later changes, so the present state is brought in by hand once.
    syncFace();
    syncTexts();
    syncPage();
    syncBanners();
}

MainView::~MainView()
{
    // The callback holds a pointer to this view; left in place, it would be called on a deleted
    // object if the screen outlives the view.
    m_model.screen().onPublishedChange = nullptr;
}

QWidget *MainView::buildWorkspace()
{
    auto *workspace = new QWidget(this);
    workspace->setObjectName(QStringLiteral("window.workspace"));
    auto *stack = new QVBoxLayout(workspace);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(buildHeader());
    // The thin line under the header: the border at half opacity.
    stack->addWidget(new Divider(
        Qt::Horizontal,
        [](const Theme &theme) {
            QColor line = theme.border;
            line.setAlphaF(0.5);
            return line;
        },
        workspace));

    auto *scroll = new QScrollArea(workspace);
    scroll->setObjectName(QStringLiteral("window.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the bar.
    scroll->setVerticalScrollBar(new ThinScrollBar);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->setSpacing(0);
    auto *column = new QWidget(content);
    column->setObjectName(QStringLiteral("window.column"));
    // With its stretch of 1 the column grows up to this width, and the stretches on both sides
    // share the rest: a view 200 px wider leaves 100 px on each side.
    column->setMaximumWidth(columnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(columnPadding, columnPadding, columnPadding, columnPadding);
    m_column->setSpacing(columnSpacing);
    m_error = new Banner(true, column);
    m_error->setObjectName(QStringLiteral("window.error"));
    m_notice = new Banner(false, column);
    m_notice->setObjectName(QStringLiteral("window.notice"));
    // The banners take places 0 and 1 of the column; showPage relies on this when it inserts the
    // page at 2.
    m_column->addWidget(m_error);
    m_column->addWidget(m_notice);
    m_column->addStretch(1);
    centring->addStretch(0);
    centring->addWidget(column, 1);
    centring->addStretch(0);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget switches the widget's background filling on, so it is switched off
    // again after that call. The background painted by the main view then shows through.
    content->setAutoFillBackground(false);
    stack->addWidget(scroll, 1);

    // Closing clears the value in the model, and the banner is hidden when the change comes back
    // through syncBanners.
    connect(m_error, &Banner::closeRequested, this, [this] { m_model.setError(std::nullopt); });
    connect(m_notice, &Banner::closeRequested, this, [this] { m_model.setNotice(std::nullopt); });
    return workspace;
}

QWidget *MainView::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("window.header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 14, 24, 14);
    row->setSpacing(14);
    row->addWidget(new Brand(true, header), 0, Qt::AlignVCenter);
    row->addStretch(1);
    for (const auto &entry : pageEntries) {
        auto *button = new PageButton(entry.page, QString::fromLatin1(entry.symbol), header);
        connect(button, &QAbstractButton::clicked, this, [this, page = entry.page] {
            // The model keeps the page as a string, which syncPage parses again. It is set before
            // the tutorial is hidden, so that if this closes the guide, syncFace rebuilds the page
            // just chosen.
            m_model.setPage(toString(page));
            m_model.setTutorialVisible(false);
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
        // Kept for syncTexts, which names the buttons, and syncPage, which marks the selected one.
        m_pageButtons.push_back(button);
    }
    m_assistant = new SymbolButton(QStringLiteral("rectangle.inset.filled"), 30,
                                   ThemedLabel::Role::text, header);
    m_assistant->setObjectName(QStringLiteral("window.showAssistant"));
    connect(m_assistant, &QAbstractButton::clicked, this, &MainView::showAssistant);
    row->addWidget(m_assistant, 0, Qt::AlignVCenter);
    return header;
}

// Applies theme and direction, then chooses between guide and workspace. The guide is made when
// first needed and removed when no longer wanted, so m_guide being set means it was the face in
// use.
void MainView::syncFace()
{
    const auto scheme = colorSchemeForAppearance(m_model.appearance());
    Theme::apply(this, scheme);
    const auto direction = m_model.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    if (layoutDirection() != direction)
        setLayoutDirection(direction);
    // Either flag is enough: when the tutorial ends while the permission setup is still visible,
    // the guide stays.
    const bool guide = m_model.tutorialVisible() || m_model.permissionSetupVisible();
    // The guide remembers its rehearsal only while it shows.
    if (guide && !m_guide) {
        m_guide = new OnboardingView(m_model, this);
        m_guide->setObjectName(QStringLiteral("window.guide"));
        m_faces->addWidget(m_guide);
    }
    // The block above makes sure m_guide exists whenever guide is true. The cast gives both
    // branches one pointer type.
    m_faces->setCurrentWidget(guide ? static_cast<QWidget *>(m_guide) : m_workspace);
    if (!guide && m_guide) {
        // Its own button may have closed it: it goes once that click is done.
        m_faces->removeWidget(m_guide);
        m_guide->hide();
        // m_guide is cleared at once though the widget lives a little longer, so a guide asked for
        // again right away is a new one.
        std::exchange(m_guide, nullptr)->deleteLater();
        // The workspace comes back new: what was typed on its page and not
        // set is gone, as after a page switch.
        showPage(shownPage(m_model.page()));
    }
}

void MainView::syncTexts()
{
    for (auto *button : m_pageButtons) {
        const auto &entry = pageEntries.at(static_cast<std::size_t>(button->page()));
        button->setText(
            m_model.t(QString::fromUtf8(entry.english), QString::fromUtf8(entry.arabic)));
        // The English and Arabic names differ in width, so the header measures the button again.
        button->updateGeometry();
    }
    const QString assistant
        = m_model.t(QStringLiteral("Show assistant"), QStringLiteral("إظهار المساعد"));
    m_assistant->setToolTip(assistant);
    m_assistant->setAccessibleName(assistant);
    const QString dismiss = m_model.t(QStringLiteral("Dismiss"), QStringLiteral("إغلاق"));
    m_error->setCloseName(dismiss);
    m_notice->setCloseName(dismiss);
}

void MainView::syncPage()
{
    // The buttons follow the parsed name and the content follows shownPage. The two are worked out
    // separately, so a page can be shown without its button being selected.
    const auto exact = workspacePageFromString(m_model.page());
    for (auto *button : m_pageButtons)
        button->setSelected(exact == button->page());
    const WorkspacePage wanted = shownPage(m_model.page());
    // A page already shown is kept, so a signal that changes nothing does not throw away what was
    // typed on it.
    if (m_shown != wanted)
        showPage(wanted);
}

// Replaces the page even when the same one is asked for; syncFace depends on that to bring the
// workspace back new, while syncPage does its own comparison first.
void MainView::showPage(WorkspacePage page)
{
    if (m_page) {
        m_column->removeWidget(m_page);
        // Deleted at once, so the old page's connections to the model and this view have ended
        // before the next page is built.
        delete m_page;
    }
    m_page = makePage(page);
    m_shown = page;
    // Above the trailing stretch, below the two banners.
    m_column->insertWidget(2, m_page);
    // Shown right away instead of waiting for the layout to do it.
    m_page->show();
}

// Builds a page as a child of the column and connects what it needs from here. Prepare and sources
// are synced again on screen changes, while the library and account pages send requests that go on
// to the model. Each case returns, so null is left for a value outside the enum's listed pages.
QWidget *MainView::makePage(WorkspacePage page)
{
    auto *parent = m_column->parentWidget();
    switch (page) {
    case WorkspacePage::prepare: {
        auto *prepare = new PreparePage(m_model, parent);
        connect(this, &MainView::screenChanged, prepare, &PreparePage::sync);
        return prepare;
    }
    case WorkspacePage::sources: {
        auto *sources = new SourcesPage(m_model, parent);
        connect(this, &MainView::screenChanged, sources, &SourcesPage::sync);
        return sources;
    }
    case WorkspacePage::sessions: {
        auto *library = new LibraryPage(m_model, parent);
        connect(library, &LibraryPage::exampleRequested, this, [this] { m_model.exampleNotes(); });
        return library;
    }
    case WorkspacePage::shortcuts:
        return new ShortcutsPage(m_model, parent);
    case WorkspacePage::account: {
        auto *account = new AccountPage(m_model, parent);
        connect(account, &AccountPage::replayTutorialRequested, this,
                [this] { m_model.startTutorial(); });
        return account;
    }
    }
    return nullptr;
}

// A banner's text is set just when there is one; without a message the banner is hidden and its
// old text does not matter.
void MainView::syncBanners()
{
    const auto error = m_model.error();
    m_error->setVisible(error.has_value());
    if (error)
        m_error->setText(*error);
    const auto notice = m_model.notice();
    m_notice->setVisible(notice.has_value());
    if (notice)
        m_notice->setText(*notice);
}

void MainView::showAssistant()
{
    // The user is at this window: a lock the system no longer confirms is
    // over. The workspace goes only once the panel shows in its place, so
    // the app never leaves the user without a window.
    m_model.whenPresent([view = QPointer<MainView>(this)] {
        // The callback may run after this view has been deleted; the QPointer is null then and
        // nothing is done.
        if (!view)
            return;
        // Taken as a reference of its own, so the calls below do not go through the view, which
        // closing the workspace may delete.
        AppModel &model = view->m_model;
        model.showOverlay(false);
        const OverlayPort *overlay = model.overlay();
        // Checked after showOverlay, since asking for the panel does not prove it is visible. With
        // no overlay, a hidden panel or no closeWorkspace set, the workspace stays open.
        if (overlay && overlay->panelVisible() && model.closeWorkspace)
            model.closeWorkspace();
    });
}

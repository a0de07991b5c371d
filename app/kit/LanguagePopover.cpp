/*
 * Connects three parts: the search field feeds the filter model, the filter model stands between
 * the language list and the view, and the view's clicks end in choose(). The widgets are built
 * once, while open() refills the languages and takes the palette again each time before it places
 * the window. choose() hands the code to the app model, whose localeChanged signal brings control
 * back to retranslate().
 */
#include "LanguagePopover.h"

#include "LanguageListModel.h"
#include "LanguageRowDelegate.h"
#include "Theme.h"
#include "ThinScrollBar.h"

#include "model/AppModel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>

LanguagePopover::LanguagePopover(AppModel &model, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_model(model), m_heading(new QLabel(this)),
      m_search(new QLineEdit(this)), m_list(new QListView(this)),
      m_languages(new LanguageListModel(this)), m_filter(new LanguageFilterModel(this))
{
    setObjectName(QStringLiteral("kit.languagePicker.popover"));
    // The closing click outside must not reach the globe button again, or it
    // would open the popover it just closed.
    setAttribute(Qt::WA_NoMouseReplay);
    setLayoutDirection(Qt::LeftToRight);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFixedWidth(popoverWidth);

    QFont headline = m_heading->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::DemiBold);
    m_heading->setFont(headline);
    m_heading->setTextFormat(Qt::PlainText);
    // An Arabic heading still starts at the left: the popover never mirrors.
    m_heading->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);

    m_search->setObjectName(QStringLiteral("kit.languagePicker.search"));
    m_search->setPlaceholderText(QStringLiteral("Search languages / Français / Deutsch"));
    m_search->setAccessibleName(m_search->placeholderText());
    connect(m_search, &QLineEdit::textChanged, m_filter, &LanguageFilterModel::setSearch);

    m_filter->setSourceModel(m_languages);
    m_list->setObjectName(QStringLiteral("kit.languagePicker.list"));
    m_list->setModel(m_filter);
    m_list->setItemDelegate(new LanguageRowDelegate(model, m_list));
    m_list->setSpacing(1);
    // The view may measure one row and reuse its size. This holds because the delegate's height
    // comes from the font and fixed sizes, not from the row's text.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFixedHeight(listHeight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because the view takes ownership of it.
    m_list->setVerticalScrollBar(new ThinScrollBar);
    m_list->viewport()->setAutoFillBackground(false);
    // The index belongs to the filter model, so the code is read through it directly and no row
    // number has to be mapped back to the unfiltered list.
    const auto chooseRow = [this](const QModelIndex &index) {
        choose(index.data(LanguageListModel::CodeRole).toString());
    };
    // A click and a keyboard activation both choose. Where the platform activates on a single
    // click both signals come, and choose() runs twice with the same code.
    connect(m_list, &QListView::clicked, this, chooseRow);
    connect(m_list, &QListView::activated, this, chooseRow);

    auto *caption = new QLabel(
        QStringLiteral("Applies to your next answer. Existing answers and listening stay "
                       "unchanged. Interface text falls back to English where untranslated. "
                       "Speech language is detected by the provider; availability and accuracy "
                       "vary."),
        this);
    caption->setTextFormat(Qt::PlainText);
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
    caption->setForegroundRole(QPalette::PlaceholderText);
    QFont captionFont = caption->font();
    captionFont.setPixelSize(10);
    caption->setFont(captionFont);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(m_heading);
    layout->addWidget(m_search);
    layout->addWidget(m_list);
    layout->addWidget(caption);

    connect(&m_model, &AppModel::localeChanged, this, &LanguagePopover::retranslate);
    // The signal reports later changes only, so the first heading has to be set here.
    retranslate();
}

void LanguagePopover::retranslate()
{
    // The heading also names the popover and the list for screen readers. The search placeholder
    // and the caption are fixed text and do not follow the locale.
    const QString heading = m_model.t(QStringLiteral("Language"), QStringLiteral("اللغة"));
    m_heading->setText(heading);
    setAccessibleName(heading);
    m_list->setAccessibleName(heading);
}

void LanguagePopover::open(const QWidget *anchor)
{
    m_languages->setLanguages(LanguageList::build());
    setPalette(Theme::of(anchor).palette());
    // The height is needed below to pick a side of the button, so the size is settled before the
    // window is shown.
    adjustSize();

    const QRect button(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // QRect's bottom() is the last pixel row inside the button. A 32 px button at (100, 50) has
    // centre x 115 and bottom 81, which puts the popover at (-45, 87) before the limits below
    // apply.
    QPoint position(button.center().x() - popoverWidth / 2, button.bottom() + 6);
    if (const QScreen *screen = anchor->screen()) {
        const QRect available = screen->availableGeometry();
        // Moves above only if the popover overflows below and also fits above; when neither side
        // has room it stays below.
        if (position.y() + height() > available.bottom()
            && button.top() - height() - 6 >= available.top())
            position.setY(button.top() - height() - 6);
        // On a screen from 0 to 1919 the largest x is 1600, so the popover ends on the last
        // column, and the -45 above becomes 0. The inner max keeps the upper limit from falling
        // under the lower one on a screen narrower than the popover, where std::clamp would be
        // undefined.
        position.setX(std::clamp(position.x(), available.left(),
                                 std::max(available.left(), available.right() - popoverWidth + 1)));
    }
    move(position);
    show();
    m_search->setFocus(Qt::PopupFocusReason);
}

void LanguagePopover::choose(const QString &code)
{
    m_model.setLocale(code);
    hide();
}

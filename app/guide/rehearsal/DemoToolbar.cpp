/*
 * Builds both faces of the toolbar once, in the constructor, and lets sync choose between them:
 * the transcript button, or m_full with everything else after the brand mark. A button for each
 * control exists from the start, and sync shows just those the state lists. Clicks leave as the
 * signals pressed and transcriptToggled; the toolbar does not change its own look on a click,
 * which comes from the state passed to sync.
 */
#include "guide/rehearsal/DemoToolbar.h"

#include "guide/common/GuideGlyph.h"
#include "guide/common/GuideLabel.h"
#include "guide/rehearsal/DemoControlButton.h"

#include "kit/BrandAsset.h"
#include "kit/HexColor.h"
#include "kit/ToolbarGlyph.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace {

// Used for the label's construction and again for the font set in sync, so the two sizes agree.
constexpr int timerSize = 10;

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

// The thin upright line between the eye group and the listen group.
class Separator : public QWidget {
public:
    explicit Separator(QWidget *parent) : QWidget(parent) { setFixedSize(7, 19); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The line is 1 wide with 3 free on either side, which makes up the fixed width of 7.
        QPainter(this).fillRect(QRect(3, 0, 1, 19), white(0.13));
    }
};

// The decorative down arrow in its tile.
class ArrowTile : public QWidget {
public:
    explicit ArrowTile(QWidget *parent) : QWidget(parent) { setFixedSize(26, 28); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(tile, white(0.07));
        // Centred in the tile: (26 - 12) / 2 = 7 across and (28 - 12) / 2 = 8 down.
        ToolbarGlyph::paint(painter, QStringLiteral("arrow.down"), QRectF(7, 8, 12, 12), Qt::white,
                            layoutDirection());
    }
};

} // namespace

// The initialisers run in the header's order of declaration. m_full has to stay ahead of the timer
// and history labels there, as both take it for their parent.
DemoToolbar::DemoToolbar(QWidget *parent)
    : QWidget(parent), m_full(new QWidget(this)), m_transcript(new QPushButton(this)),
      m_timer(new GuideLabel(timerSize, QFont::Medium, 0.65, m_full)),
      m_history(new GuideLabel(11, QFont::Medium, 0.6, m_full))
{
    setObjectName(QStringLiteral("guide.toolbar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    auto *mark = new BrandAsset(false, this);
    mark->setFixedSize(21, 23);
    row->addSpacing(4);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addSpacing(4);

    m_transcript->setObjectName(QStringLiteral("guide.toolbar.transcript"));
    m_transcript->setCursor(Qt::PointingHandCursor);
    QFont small = m_transcript->font();
    small.setPixelSize(11);
    small.setWeight(QFont::Medium);
    m_transcript->setFont(small);
    m_transcript->setStyleSheet(
        QStringLiteral("QPushButton { color: white; border: none; border-radius: 8px; "
                       "padding: 9px; background: rgba(255, 255, 255, 20); }"));
    // At a ratio of 2, these 28 pixels measure 14 by 14 in the painter's coordinates, which is the
    // rectangle the glyph fills.
    QPixmap document(QSize(28, 28));
    document.setDevicePixelRatio(2);
    document.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter painter(&document);
        painter.setRenderHint(QPainter::Antialiasing);
        ToolbarGlyph::paint(painter, QStringLiteral("doc.text"), QRectF(0, 0, 14, 14), Qt::white,
                            Qt::LeftToRight);
    }
    m_transcript->setIcon(QIcon(document));
    connect(m_transcript, &QPushButton::clicked, this, &DemoToolbar::transcriptToggled);
    // With m_full hidden, this stretch takes the spare width and pushes the transcript button to
    // the far end. With m_full shown, its factor of 100 leaves the stretch about one part in 101.
    row->addStretch(1);
    row->addWidget(m_transcript, 0, Qt::AlignVCenter);

    auto *full = new QHBoxLayout(m_full);
    full->setContentsMargins(0, 0, 0, 0);
    full->setSpacing(8);
    auto *photo = new GuideGlyph(QStringLiteral("photo"), 22, white(0.55), m_full);
    full->addSpacing(4);
    full->addWidget(photo, 0, Qt::AlignVCenter);
    full->addSpacing(4);
    // Creates the buttons before the layout places them by name. The lambda copies the control,
    // since the loop variable is gone by the time of a click.
    for (const DemoControl control :
         { DemoControl::eye, DemoControl::start, DemoControl::pause, DemoControl::stop }) {
        auto *button = new DemoControlButton(control, m_full);
        connect(button, &QAbstractButton::clicked, this,
                [this, control] { emit pressed(control); });
        m_controls.emplace(control, button);
    }
    full->addWidget(m_controls.at(DemoControl::eye), 0, Qt::AlignVCenter);
    full->addSpacing(3);
    full->addWidget(new GuideGlyph(QStringLiteral("square.grid.2x2.fill"), 22, white(0.55), m_full),
                    0, Qt::AlignVCenter);
    full->addSpacing(3);
    full->addWidget(new Separator(m_full), 0, Qt::AlignVCenter);
    // The three stand side by side for good, but hidden widgets take no room in the layout, so the
    // group closes up around those shown. Their order is fixed here, not by the order in the
    // state.
    for (const DemoControl control : { DemoControl::start, DemoControl::pause, DemoControl::stop })
        full->addWidget(m_controls.at(control), 0, Qt::AlignVCenter);
    m_timer->setObjectName(QStringLiteral("guide.toolbar.timer"));
    // Set outright, so the label does not take on a right-to-left direction from its parents.
    m_timer->setLayoutDirection(Qt::LeftToRight);
    full->addWidget(m_timer, 0, Qt::AlignVCenter);
    full->addStretch(1);
    m_history->setObjectName(QStringLiteral("guide.toolbar.history"));
    full->addWidget(m_history, 0, Qt::AlignVCenter);
    full->addWidget(new ArrowTile(m_full), 0, Qt::AlignVCenter);
    row->addWidget(m_full, 100);
}

void DemoToolbar::sync(const DemoToolbarState &state)
{
    m_transcript->setVisible(state.notes);
    m_full->setVisible(!state.notes);
    // The rest of the state is left unread here: the controls, timer and history keep their last
    // values inside the hidden m_full until a sync without notes.
    if (state.notes) {
        m_transcript->setText(state.transcriptLabel);
        return;
    }
    // Hiding them all first makes a control vanish when the new state no longer lists it, such as
    // start once the demo listens.
    for (const auto &[control, button] : m_controls)
        button->hide();
    for (const DemoControlState &shown : state.controls) {
        DemoControlButton *button = m_controls.at(shown.control);
        button->sync(shown);
        button->show();
    }
    m_timer->setVisible(state.timer.has_value());
    const QString timer = state.timer.value_or(QString());
    // Digits in the monospaced face, so the time does not jitter; a word such
    // as "متوقف" in the proportional one, whose Arabic letters join.
    QFont face;
    // Digits and a colon have no strong direction, so "02:05" counts as not right-to-left and gets
    // the monospaced face, as does an empty text.
    if (!timer.isRightToLeft()) {
        face.setFamily(QStringLiteral("DejaVu Sans Mono"));
        face.setStyleHint(QFont::Monospace);
    }
    face.setPixelSize(timerSize);
    face.setWeight(QFont::Medium);
    if (face != m_timer->font())
        m_timer->setFont(face);
    m_timer->showText(timer);
    m_history->showText(state.history);
}

void DemoToolbar::paintEvent(QPaintEvent *)
{
    // Slightly see-through, and filled to square corners: the rounding at the bottom comes from
    // the mask DemoReplica sets.
    QColor fill = colorFromHex(0x111519);
    fill.setAlphaF(0.92);
    QPainter(this).fillRect(rect(), fill);
}

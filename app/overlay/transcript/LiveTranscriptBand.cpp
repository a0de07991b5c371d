#include "overlay/transcript/LiveTranscriptBand.h"

#include "overlay/common/MarkedTextRow.h"
#include "overlay/transcript/LevelBar.h"
#include "overlay/transcript/LevelSymbol.h"
#include "overlay/transcript/TranscriptLineText.h"
#include "overlay/transcript/TranscriptList.h"

#include "kit/Theme.h"
#include "kit/ThinScrollBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont result;
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

void colour(QWidget *widget, const QColor &colour)
{
    if (widget->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// Reading a widget's palette for each of thirty rows on every sync costs more
// than the sync's own work: a row remembers the colour it was given.
void recolour(QWidget *widget, QColor &given, const QColor &wanted)
{
    if (given == wanted)
        return;
    given = wanted;
    colour(widget, wanted);
}

// A row starts at the panel's leading edge whichever way its own text reads:
// an English line in an Arabic panel sits at the right and still reads left to right.
Qt::Alignment leadingEdge(Qt::LayoutDirection direction)
{
    return (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute
        | Qt::AlignTop;
}

// Holds the list without a layout of its own: the list's hint changes with
// every line, yet the band's height is fixed, so nothing above it needs to
// lay out again.
class ListHolder : public QWidget {
public:
    explicit ListHolder(QWidget *list, QWidget *parent) : QWidget(parent), m_list(list)
    {
        m_list->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_list->setGeometry(rect());
    }

private:
    QWidget *m_list;
};

} // namespace

LiveTranscriptBand::LiveTranscriptBand(QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_stateWord(new QLabel(this)),
      m_scroll(new QScrollArea(this)), m_list(new TranscriptList), m_empty(new QLabel)
{
    setObjectName(QStringLiteral("overlay.liveTranscript"));
    setFixedHeight(height);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    m_title->setFont(systemFont(11, QFont::DemiBold));
    header->addWidget(m_title);
    for (int i = 0; i < 2; ++i) {
        const bool microphone = i == 0;
        // Which bar is which: the source's symbol before its bar.
        auto *indicator = new QHBoxLayout;
        indicator->setSpacing(4);
        auto *symbol = new LevelSymbol(
            microphone ? QStringLiteral("mic.fill") : QStringLiteral("speaker.wave.2.fill"), this);
        symbol->setObjectName(microphone ? QStringLiteral("overlay.liveTranscript.microphoneSymbol")
                                         : QStringLiteral("overlay.liveTranscript.systemSymbol"));
        indicator->addWidget(symbol, 0, Qt::AlignVCenter);
        auto *meter = new LevelBar(this);
        meter->setObjectName(microphone ? QStringLiteral("overlay.liveTranscript.microphone")
                                        : QStringLiteral("overlay.liveTranscript.system"));
        meter->setFixedSize(36, 6);
        indicator->addWidget(meter, 0, Qt::AlignVCenter);
        header->addLayout(indicator);
        m_meters.push_back(meter);
        m_symbols.push_back(symbol);
    }
    header->addStretch(1);
    m_stateWord->setObjectName(QStringLiteral("overlay.liveTranscript.state"));
    m_stateWord->setFont(systemFont(10));
    header->addWidget(m_stateWord);
    layout->addLayout(header);

    m_scroll->setObjectName(QStringLiteral("overlay.liveTranscript.list"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBar(new ThinScrollBar);
    m_empty->setFont(systemFont(13));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_list->setLines({ m_empty });
    m_scroll->setWidget(m_list);
    // The band's glass shows through: setWidget() turns the fill on.
    m_list->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(new ListHolder(m_scroll, this), 1);

    // The bar showing up narrows the rows, which then wrap taller: a list
    // brought to its newest line stays there until other rows change.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_following)
            bar->setValue(maximum);
    });
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_following = false; });
}

void LiveTranscriptBand::sync(const LiveTranscriptState &state)
{
    const Theme theme = Theme::of(this);
    // The model notifies on every assignment, also of an unchanged value, and
    // some come with every audio frame: an unchanged band is left alone.
    if (m_synced && m_synced->scheme == theme.scheme && m_synced->state == state)
        return;
    const bool rowsChanged = !m_synced || m_synced->state.rows != state.rows;
    m_synced = Synced { theme.scheme, state };
    colour(m_title, theme.secondary);
    colour(m_stateWord, theme.accent);
    colour(m_empty, theme.secondary);
    for (LevelSymbol *symbol : m_symbols)
        colour(symbol, theme.text);
    setTextIfChanged(m_title, state.title);
    setTextIfChanged(m_stateWord, state.stateWord);
    showMeters(state.meters);
    setTextIfChanged(m_empty, state.emptyText);
    m_empty->setVisible(state.rows.isEmpty());

    const bool revisionChanged = m_revision && *m_revision != state.revision;
    // A partial line that comes or grows under an unchanged revision is not
    // followed; nor is anything at the first showing.
    if (rowsChanged && !revisionChanged)
        m_following = false;
    m_revision = state.revision;
    syncRows(state.rows);
    if (revisionChanged)
        followNewest();
}

void LiveTranscriptBand::syncMeters(const std::array<LiveTranscriptMeter, 2> &meters)
{
    if (m_synced) {
        if (m_synced->state.meters == meters)
            return;
        m_synced->state.meters = meters;
    }
    showMeters(meters);
}

void LiveTranscriptBand::setGround(const LevelBar::Ground &ground)
{
    for (LevelBar *meter : m_meters)
        meter->setGround(ground);
}

void LiveTranscriptBand::showMeters(const std::array<LiveTranscriptMeter, 2> &meters)
{
    // Each bar whose drawing changed asks for a paint of its own rectangle:
    // a bar that paints its ground is left out of a repaint of the band's
    // region. The paint waits for the event loop's next pass, where the
    // window paints once for both tracks' levels and for whatever else of
    // the panel the same frames changed: painted at once, the bars cost a
    // paint and a flush of the window, with a round trip to the display, of
    // their own at every refresh.
    for (std::size_t i = 0; i < m_meters.size(); ++i) {
        if (m_meters[i]->accessibleName() != meters[i].accessibleName)
            m_meters[i]->setAccessibleName(meters[i].accessibleName);
        if (m_meters[i]->setLevel(static_cast<int>(meters[i].level * LevelBar::steps)))
            m_meters[i]->update();
    }
}

LiveTranscriptBand::Row LiveTranscriptBand::makeRow(const QUuid &id)
{
    auto *speaker = new QLabel;
    speaker->setFont(systemFont(10, QFont::DemiBold));
    speaker->setFixedWidth(48);
    speaker->setAlignment(leadingEdge(layoutDirection()));
    auto *text = new TranscriptLineText;
    text->setFont(systemFont(13));
    text->setAlignment(leadingEdge(layoutDirection()));
    auto *row = new MarkedTextRow(speaker, text, 8);
    // At the list's width from the start, the row is first measured at the
    // width the list places it at.
    row->resize(m_list->width(), row->height());
    return { id, row, speaker, text, {}, {} };
}

void LiveTranscriptBand::syncRows(const QList<LiveTranscriptRow> &rows)
{
    // At most thirty rows either way: the kept ones keep their widgets (and
    // any selection in them); the widgets of the rows that left show the new
    // lines, as one line leaves for each that comes once the list is full.
    QHash<QUuid, Row> kept;
    std::vector<Row> spare;
    for (Row &row : m_rows) {
        const bool stays
            = std::any_of(rows.begin(), rows.end(),
                          [&](const LiveTranscriptRow &wanted) { return wanted.id == row.id; });
        if (stays)
            kept.insert(row.id, row);
        else
            spare.push_back(row);
    }
    const Theme theme = Theme::of(this);
    std::vector<Row> next;
    next.reserve(static_cast<std::size_t>(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const LiveTranscriptRow &wanted = rows.at(i);
        const auto found = kept.find(wanted.id);
        Row row = [&] {
            if (found != kept.end())
                return *found;
            if (spare.empty())
                return makeRow(wanted.id);
            Row reused = spare.back();
            spare.pop_back();
            reused.id = wanted.id;
            // A selection belongs to the line that left. Clearing one that
            // is not there would still lay the old text out again.
            if (reused.text->hasSelectedText())
                reused.text->setSelection(0, 0);
            return reused;
        }();
        const bool speakerChanged = row.speaker->text() != wanted.speaker;
        const bool textChanged = row.text->text() != wanted.text;
        setTextIfChanged(row.speaker, wanted.speaker);
        setTextIfChanged(row.text, wanted.text);
        if (speakerChanged || textChanged)
            row.widget->contentChanged();
        // Also on a change of scheme, so the colours are weighed on every
        // sync, against the ones the row was given rather than its palette.
        recolour(row.speaker, row.speakerColour, theme.accent);
        recolour(row.text, row.textColour, wanted.final ? theme.text : theme.secondary);
        next.push_back(row);
    }
    for (const Row &row : spare)
        delete row.widget;
    m_rows = std::move(next);
    // The empty text sits first; the rows follow it in order.
    std::vector<QWidget *> lines { m_empty };
    for (const Row &row : m_rows)
        lines.push_back(row.widget);
    m_list->setLines(std::move(lines));
}

void LiveTranscriptBand::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        for (const Row &row : m_rows) {
            row.speaker->setAlignment(leadingEdge(layoutDirection()));
            row.text->setAlignment(leadingEdge(layoutDirection()));
        }
    QWidget::changeEvent(event);
}

void LiveTranscriptBand::followNewest()
{
    m_following = true;
    // The list has placed its new rows; the scroll area sizes it to them now,
    // so the list is at its bottom at once, before any later change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
}

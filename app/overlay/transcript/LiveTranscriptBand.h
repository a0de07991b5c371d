#pragma once

#include "overlay/transcript/LevelBar.h"
#include "overlay/transcript/LiveTranscriptState.h"

#include "kit/ColorScheme.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

class LevelSymbol;
class MarkedTextRow;
class QLabel;
class QScrollArea;
class TranscriptList;

// The panel's live transcript band: a header with both levels and the state
// word, and the last transcript rows, keyed by segment id and updated in
// place.
class LiveTranscriptBand : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 130;

    explicit LiveTranscriptBand(QWidget *parent = nullptr);

    void sync(const LiveTranscriptState &state);
    void syncMeters(const std::array<LiveTranscriptMeter, 2> &meters);
    // What lies under the level bars, which paint it themselves.
    void setGround(const LevelBar::Ground &ground);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Row {
        QUuid id;
        MarkedTextRow *widget;
        QLabel *speaker;
        QLabel *text;
        // The colours last given to the speaker and the text.
        QColor speakerColour;
        QColor textColour;
    };

    void showMeters(const std::array<LiveTranscriptMeter, 2> &meters);
    Row makeRow(const QUuid &id);
    void syncRows(const QList<LiveTranscriptRow> &rows);
    void followNewest();

    QLabel *m_title;
    std::vector<LevelBar *> m_meters;
    std::vector<LevelSymbol *> m_symbols;
    QLabel *m_stateWord;
    QScrollArea *m_scroll;
    TranscriptList *m_list;
    QLabel *m_empty;
    std::vector<Row> m_rows;
    // What the last sync showed, in which scheme; unset before the first.
    struct Synced {
        ColorScheme scheme;
        LiveTranscriptState state;
    };
    std::optional<Synced> m_synced;
    // The revision last synced; unset before the first sync, which never scrolls.
    std::optional<std::optional<qint64>> m_revision;
    // Kept at the bottom as the list's layout settles, from a new revision
    // until the user scrolls or the rows change under the same revision.
    bool m_following = false;
};

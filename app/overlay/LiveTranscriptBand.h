#pragma once

#include "LiveTranscriptState.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

// The panel's live transcript band: a header with both levels and the state
// word, and the last transcript rows, keyed by segment id and updated in
// place.
class LiveTranscriptBand : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 130;

    explicit LiveTranscriptBand(QWidget *parent = nullptr);

    void sync(const LiveTranscriptState &state);

private:
    struct Row {
        QUuid id;
        QWidget *widget;
        QLabel *speaker;
        QLabel *text;
    };

    Row makeRow(const QUuid &id);
    void syncRows(const QList<LiveTranscriptRow> &rows);
    void scrollToBottomAfterLayout();

    QLabel *m_title;
    std::vector<QProgressBar *> m_meters;
    QLabel *m_stateWord;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    QLabel *m_empty;
    std::vector<Row> m_rows;
    // The revision last synced; unset before the first sync, which never scrolls.
    std::optional<std::optional<qint64>> m_revision;
};

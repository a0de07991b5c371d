#pragma once

#include "SessionRecord.h"

#include <QUuid>
#include <QWidget>

#include <vector>

class ActionButton;
class AppModel;
class GrowingTextEdit;
class QToolButton;
class QVBoxLayout;
class Tag;
class TextButton;
class ThemedLabel;
class TranscriptRow;

// One record in full inside its open card: the generated notes with their
// sources, the user's notes, the final transcript with a correction field
// per segment, notes generation, the saved suggestions, export and delete.
// Updated in place as the record changes: a field the user types in is
// never rebuilt. Every edit goes to the model as an edited copy of the
// record.
class RecordDetail : public QWidget {
    Q_OBJECT

public:
    RecordDetail(AppModel &model, SessionRecord record, QWidget *parent = nullptr);
    ~RecordDetail() override;

    const SessionRecord &record() const { return m_record; }
    void setRecord(SessionRecord record);
    TranscriptRow *row(const QUuid &segment) const;
    GrowingTextEdit *notesEditor() const { return m_notesEditor; }

    static constexpr int spacing = 16;
    static constexpr int exportWidth = 100;

public slots:
    void syncTexts();

private:
    void sync();
    void syncNotes();
    void syncRows();
    void syncSuggestions();
    void correct(const QUuid &segment, const QString &text);
    void editNotes(const QString &text);
    void confirmDelete();

    AppModel &m_model;
    SessionRecord m_record;
    QWidget *m_notes;
    ThemedLabel *m_summary;
    Tag *m_stale;
    QVBoxLayout *m_points;
    std::optional<InterviewNotes> m_shownNotes;
    ThemedLabel *m_noNotes;
    ThemedLabel *m_yourNotes;
    GrowingTextEdit *m_notesEditor;
    ThemedLabel *m_transcriptLabel;
    QVBoxLayout *m_rows;
    std::vector<TranscriptRow *> m_rowWidgets;
    ActionButton *m_generate;
    QVBoxLayout *m_suggestions;
    QStringList m_shownSuggestions;
    QToolButton *m_export;
    TextButton *m_delete;
};

#pragma once

#include "guide/GuideFields.h"
#include "guide/GuideTexts.h"

#include <QList>
#include <QWidget>

class ActivitySpinner;
class DemoNotesPage;
class GuideLabel;
class GuideParagraph;
class QScrollArea;
class QVBoxLayout;

// The middle section of the rehearsal panel, 270 high and scrolling: the
// submitted question as a bubble on the trailing side, the example answer in
// paragraphs with its bold spans, and a small spinner while it streams. On
// step 7 the example notes instead.
class DemoAnswerPage : public QWidget {
    Q_OBJECT

public:
    explicit DemoAnswerPage(QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    DemoNotesPage *notes() const { return m_notes; }
    const QList<GuideParagraph *> &paragraphs() const { return m_paragraphs; }

    // The spinner stands still when motion is reduced.
    void setReduceMotion(bool reduceMotion);
    void sync(const GuideFields &fields, int step, const Translate &t);

    static constexpr int pageHeight = 270;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showParagraphs(const QString &answer);
    void scrollToTranscript();

    QScrollArea *m_scroll;
    QWidget *m_answer;
    GuideLabel *m_question;
    GuideLabel *m_heading;
    QVBoxLayout *m_paragraphRows;
    QList<GuideParagraph *> m_paragraphs;
    ActivitySpinner *m_spinner;
    DemoNotesPage *m_notes;
    bool m_notesShown = false;
    bool m_transcriptShown = false;
    // The transcript was opened and the page has not yet grown to hold it.
    bool m_transcriptToReveal = false;
};

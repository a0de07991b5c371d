#pragma once

#include "guide/GuideTexts.h"

#include <QWidget>

class GuideLabel;
class GuideParagraph;

// The notes of the finished example session, shown on step 7 in place of
// the example answer: title, meta line, summary with two takeaways, the
// next step and, on request, the example transcript. Fixed texts only.
class DemoNotesPage : public QWidget {
    Q_OBJECT

public:
    explicit DemoNotesPage(QWidget *parent = nullptr);

    void sync(bool transcript, const Translate &t);

    GuideLabel *transcriptHeading() const { return m_transcriptHeading; }
    GuideParagraph *transcript() const { return m_transcript; }

private:
    GuideLabel *m_title;
    GuideLabel *m_session;
    GuideLabel *m_summary;
    GuideLabel *m_takeaways;
    GuideParagraph *m_first;
    GuideParagraph *m_second;
    GuideLabel *m_nextSteps;
    GuideParagraph *m_next;
    QWidget *m_divider;
    GuideLabel *m_transcriptHeading;
    GuideParagraph *m_transcript;
};

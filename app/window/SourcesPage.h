#pragma once

#include "model/ScreenContextPort.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <vector>

class ActionButton;
class AppModel;
class QCheckBox;
class QComboBox;
class QVBoxLayout;
class ScreenshotView;
class SourceMeter;
class SymbolTitle;
class TextButton;
class ThemedLabel;

// The Sources page: the microphone, the computer's audio and screen source
// with its screenshot, automatic help with the recent transcript, and the
// screen-sharing card. Reads the model and its screen and capture services,
// and keeps nothing of its own.
class SourcesPage : public QWidget {
    Q_OBJECT

public:
    explicit SourcesPage(AppModel &model, QWidget *parent = nullptr);

public slots:
    void sync();

private:
    struct SegmentRow {
        QUuid id;
        QWidget *row;
        ThemedLabel *speaker;
        ThemedLabel *text;
    };

    QWidget *buildMicrophoneCard();
    QWidget *buildScreenCard();
    QWidget *buildHelpCard();
    QWidget *buildSharingCard();
    void syncTexts();
    void syncPicker();
    void syncTranscript();
    SegmentRow makeSegmentRow(const QUuid &id);
    void copyParticipantNotice();

    AppModel &m_model;
    ThemedLabel *m_title;
    SymbolTitle *m_microphoneTitle;
    QCheckBox *m_microphone;
    ThemedLabel *m_microphoneStatus;
    ThemedLabel *m_microphoneDevice;
    ThemedLabel *m_microphoneHint;
    SourceMeter *m_microphoneMeter;
    SymbolTitle *m_screenTitle;
    QCheckBox *m_systemAudio;
    ThemedLabel *m_screenStatus;
    ThemedLabel *m_screenHint;
    ActionButton *m_choose;
    QComboBox *m_picker;
    QList<ScreenContextPort::Source> m_listed;
    SourceMeter *m_systemMeter;
    ActionButton *m_snapshot;
    ActionButton *m_clear;
    ScreenshotView *m_image;
    ThemedLabel *m_caption;
    QCheckBox *m_automaticHelp;
    ThemedLabel *m_helpText;
    ThemedLabel *m_helpStatus;
    QWidget *m_transcript;
    ThemedLabel *m_transcriptTitle;
    QVBoxLayout *m_segments;
    std::vector<SegmentRow> m_rows;
    ThemedLabel *m_transcriptNote;
    SymbolTitle *m_sharingTitle;
    ThemedLabel *m_sharingText;
    ActionButton *m_checkSharing;
    TextButton *m_copyNotice;
};

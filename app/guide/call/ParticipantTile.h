#pragma once

#include <QWidget>

class OnboardingVideo;

// One participant of the example call: the participant's media filling the
// tile, clipped to a 10-px rounded rectangle, and the name in a dark tag 7 px
// in from the bottom and leading edges. Clicks pass through.
class ParticipantTile : public QWidget {
    Q_OBJECT

public:
    ParticipantTile(const QString &mediaFolder, const QString &key, QString name, bool reduceMotion,
                    QWidget *parent = nullptr);

    OnboardingVideo *media() const { return m_media; }
    QString name() const { return m_name; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    OnboardingVideo *m_media;
    QWidget *m_tag;
    QString m_name;
};

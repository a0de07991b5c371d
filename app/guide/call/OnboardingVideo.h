#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

// One participant's picture: the still under a muted video that loops
// without end, both filling the widget (aspect kept, overflow cut off) and
// clipped to a rounded rectangle. The player exists only while the widget is
// shown and starts from the beginning each time; under reduced motion there
// is none. Missing or unreadable files leave their layer out and report
// nothing. Clicks pass through to whatever lies beneath.
class OnboardingVideo : public QWidget {
    Q_OBJECT

public:
    OnboardingVideo(QString folder, QString key, bool reduceMotion, double cornerRadius,
                    QWidget *parent = nullptr);
    ~OnboardingVideo() override;

    QString key() const { return m_key; }
    QMediaPlayer *player() const { return m_player.get(); }
    bool hasStill() const { return !m_still.isNull(); }
    bool hasFrame() const { return !m_frame.isNull(); }

    // The part of an image of `image` size that covers `target` with its
    // aspect kept, centred: the source rectangle to draw from.
    static QRectF fillSource(QSizeF image, QSizeF target);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startPlayer();
    void stopPlayer();
    void frameArrived(const QVideoFrame &frame);

    const QString m_folder;
    const QString m_key;
    const bool m_reduceMotion;
    const double m_cornerRadius;
    QImage m_still;
    QImage m_frame;
    QVideoSink *m_sink;
    std::unique_ptr<QMediaPlayer> m_player;
};
